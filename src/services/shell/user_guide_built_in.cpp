// The guide shown while the database holds none of its own.
#include "services/shell/user_guide.h"

namespace user_guide {

// Takes no input and reads nothing, so each call gives the same complete page, head and styles
// included. The text is fixed at build time and nothing in it is filled in from the program, so
// figures in the prose have to be kept in step by hand: the 100 % that Ctrl + 0 returns to is
// level 10 in zoom.h, and the user limit, the count of dashboard cards and the CSV column names
// are plain words here. Some rules are told more than once, such as control accounts under
// Banking, Journals and Tips, so a change to one needs the others changed too.
QString built_in_html()
{
    // QStringLiteral lays the text out at compile time, so returning it copies no characters. The
    // raw literal ends only at a closing parenthesis followed by HTML and a quote, so quotes,
    // backslashes and line breaks in the page need no escaping, but that sequence must not occur
    // in it. The doctype follows the opening parenthesis directly, because a line break there
    // would become part of the page. The content is still HTML, so an ampersand in the prose is
    // written as an entity. Every section is a div with one h2 whose id is unique in the page; a
    // new section needs an id of its own.
    return QStringLiteral(R"HTML(<!DOCTYPE html>
<html>
<head>
<meta charset="utf-8" />
<title>Corvella App - User Guide</title>
<style>
body { font-family: Arial, sans-serif; padding: 20px; }
h1 { color: #2c3e50; border-bottom: 2px solid #3498db; padding-bottom: 10px; }
h2 { color: #34495e; margin-top: 20px; }
h3 { color: #7f8c8d; margin-top: 15px; }
p { line-height: 1.6; }
ul { line-height: 1.8; }
code { background-color: #ecf0f1; padding: 2px 6px; border-radius: 3px; }
.section { margin-bottom: 30px; }
.shortcut { font-weight: bold; background-color: #e8f4f8; padding: 3px 8px; border-radius: 3px; }
a, h1 a, h2 a, h3 a { font-size: inherit; font-weight: inherit; }
table { width: 100%; border-collapse: collapse; margin: 10px 0; }
th, td { border: 1px solid #ccc; padding: 8px; text-align: left; }
th { background-color: #f0f0f0; font-weight: bold; }
</style>
</head>
<body>
<h1>Corvella App - User Guide</h1>

<div class="section">
<h2 id="getting-started">Getting Started</h2>
<p>Welcome to Corvella, double-entry bookkeeping for a small UK limited company that keeps its books in pounds sterling and does not account for VAT.</p>
<h3>First Time Setup</h3>
<ul>
<li>When an administrator has switched login on, sign in with your user name and password.</li>
<li>Open <b>Settings</b> and enter the company's name, logo and year end; the name and logo appear at the top right of the window.</li>
<li>Try things out in demo mode first: the red banner shows when you are working on the sample books.</li>
</ul>
<h3>Navigation</h3>
<ul>
<li><b>Dashboard</b>: the summary cards of the business.</li>
<li><b>Settings</b>: company details, currencies, e-mail, backup and restore.</li>
<li><b>Banking</b>: bank accounts and their transactions.</li>
<li><b>Chart of Accounts</b>: the accounts the books post to.</li>
<li><b>Journals</b>: manual double-entry journals.</li>
<li><b>Sales Ledger</b>: customers, estimates, invoices, receipts and credit notes.</li>
<li><b>Purchase Ledger</b>: suppliers, purchase orders, bills, payments and debit notes.</li>
<li><b>Inventory Listing</b>: the products and services you sell and buy.</li>
<li><b>Reports</b>: general ledger, trial balance, profit and loss and balance sheet.</li>
<li><b>Admin</b>: year end, users and permissions, numbering and document settings.</li>
<li>Right-click a page button and choose <b>Open in New Window</b> to keep a page open beside another.</li>
</ul>
</div>

<div class="section">
<h2 id="users">User Management &amp; Login</h2>
<ul>
<li>Login is off until an administrator switches it on; then everyone signs in at start.</li>
<li>Three roles: <b>Admin</b> (every page), <b>Standard</b> and <b>Read Only</b>.</li>
<li>An administrator can allow or refuse each page for each user.</li>
<li>The <b>Logout</b> button sits at the top right of the header while someone is signed in.</li>
<li>The built-in administrator account is <code>admin</code>: change its default password right after your first login.</li>
<li>Administrators manage users, permissions, login and the administrator password on the Admin page.</li>
</ul>
</div>

<div class="section">
<h2 id="shortcuts">Keyboard Shortcuts</h2>
<ul>
<li><span class="shortcut">Ctrl + +</span> zoom in</li>
<li><span class="shortcut">Ctrl + -</span> zoom out</li>
<li><span class="shortcut">Ctrl + 0</span> reset the zoom to 100 %</li>
<li><span class="shortcut">F1</span> open this user guide</li>
</ul>
</div>

<div class="section">
<h2 id="dashboard">Dashboard</h2>
<ul>
<li>Twelve summary cards show the state of the business at a glance.</li>
<li>Choose the period with the <b>From</b> and <b>To</b> dates.</li>
<li>The previous-year, year-end and next-year buttons move the period by a whole year.</li>
<li>Show, hide and rearrange the cards to suit you.</li>
</ul>
</div>

<div class="section">
<h2 id="banking">Banking</h2>
<ul>
<li>Each bank account has its own chart-of-accounts code.</li>
<li>Enter money in and out, with a nominal code and an optional attachment.</li>
<li>Control accounts such as debtors and creditors cannot be posted from banking.</li>
<li>Accounts may be held in other currencies.</li>
<li>Tick lines to see the running total of the selection.</li>
<li>Import and export transactions as CSV files.</li>
<li>Transfers between your own accounts warn you when they look incomplete.</li>
<li>Search and filter by date.</li>
<li>Dates in a closed year are locked.</li>
</ul>
</div>

<div class="section">
<h2 id="coa">Chart of Accounts</h2>
<ul>
<li>Accounts are grouped in categories, each with its own range of codes.</li>
<li>New books start with the default chart of accounts.</li>
<li>A new account's code is chosen for you within its category.</li>
<li>An account can be deleted only at a zero balance, and system accounts never.</li>
<li>Accounts can be made active or inactive.</li>
<li>Search the chart, and collapse or expand each category.</li>
</ul>
</div>

<div class="section">
<h2 id="journals">Journals</h2>
<ul>
<li>Every journal is balanced double entry with at least two lines.</li>
<li>A reference and a description on each line are required.</li>
<li>Dates in a closed year are locked.</li>
<li>Search for accounts as you type.</li>
<li>Control accounts cannot be posted to by hand.</li>
<li>Your accountant's year-end adjustments have a journal of their own.</li>
<li>List, edit and delete journals, and import them from CSV files.</li>
</ul>
</div>

<div class="section">
<h2 id="sales">Sales Ledger</h2>
<ul>
<li>Keep customers, estimates, invoices, credit notes and receipts.</li>
<li>Send customers their statements.</li>
<li>Keep products and services, each with its income nominal code.</li>
<li>Attach files to documents.</li>
<li>See aged and historic debtors.</li>
<li>Preview, print, save as PDF or e-mail any document.</li>
</ul>
</div>

<div class="section">
<h2 id="purchase">Purchase Ledger</h2>
<ul>
<li>Keep suppliers, purchase orders, bills, debit notes and payments.</li>
<li>Supplier statements, attachments and aged and historic creditors.</li>
<li>Preview, print, save as PDF or e-mail any document.</li>
</ul>
</div>

<div class="section">
<h2 id="reports">Reports</h2>
<ul>
<li>General ledger, trial balance, profit and loss and balance sheet, shown as trees you can expand.</li>
<li>Drill down from a figure to the entries behind it.</li>
<li>Choose the period, and compare with the year before.</li>
<li>Export to CSV or PDF, or print.</li>
<li>Profit and loss lists income and expense accounts; the balance sheet lists assets, liabilities and equity.</li>
</ul>
</div>

<div class="section">
<h2 id="currency">Currency Management</h2>
<ul>
<li>The home currency is pounds sterling unless you choose another in Settings.</li>
<li>Exchange rates are kept against the home currency and fetched when needed.</li>
<li>Reports convert foreign amounts into the home currency for you.</li>
</ul>
</div>

<div class="section">
<h2 id="settings">Settings</h2>
<ul>
<li>Company information: name, address, logo and year end.</li>
<li>Currencies and exchange rates.</li>
<li>E-mail set-up and message templates.</li>
<li>Backup and restore.</li>
</ul>
</div>

<div class="section">
<h2 id="admin">Admin Tools</h2>
<ul>
<li>Close a year, and see the history of closings.</li>
<li>Users (at most three) and their permissions.</li>
<li>Change the administrator's password.</li>
<li>Document numbering and document customisation.</li>
<li>E-mail settings, backup and restore.</li>
</ul>
</div>

<div class="section">
<h2 id="inventory">Inventory Listing</h2>
<ul>
<li>Products and services each have a tab.</li>
<li>Add, edit and deactivate items.</li>
<li>Export and import CSV files with the columns <code>Code</code>, <code>Name</code>, <code>Description</code>, <code>Unit Price</code> and <code>Account Code</code>.</li>
</ul>
</div>

<div class="section">
<h2 id="tips">Tips &amp; Best Practices</h2>
<ul>
<li>Choose strong passwords and change the default administrator password.</li>
<li>Back up regularly, and keep a copy away from this computer.</li>
<li>Attach receipts and invoices to the entries they belong to.</li>
<li>Pick the right nominal code: it decides where an amount appears in the reports.</li>
<li>Leave control accounts to the ledgers; they post to them for you.</li>
<li>Close each year once your accountant has finished, so nothing changes it by mistake.</li>
<li>Check the exchange rate before you save a foreign-currency document.</li>
<li>Use the search boxes to find entries quickly.</li>
<li>Run the reports often; the trial balance should always balance.</li>
<li>Zoom with <span class="shortcut">Ctrl + +</span> and <span class="shortcut">Ctrl + -</span> when text is hard to read.</li>
<li>A journal saves only when its debits equal its credits.</li>
</ul>
</div>

<div class="section">
<h2 id="help">Need Help?</h2>
<ul>
<li>Press <span class="shortcut">F1</span> at any time to open this guide, and type in the search box to find a word.</li>
<li>Rest the mouse on a button or field to see its tooltip.</li>
<li>Fields marked as required must be filled before you can save.</li>
</ul>
</div>
</body>
</html>
)HTML");
}

}  // namespace user_guide
