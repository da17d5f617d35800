#pragma once

class QComboBox;

// Black text in the box, and in its drop-down list black on white with the selection white on
// blue, whatever the desktop's colours; tool tips black on white. A box whose style sheet already
// styles its drop-down list ("QComboBox QAbstractItemView") keeps it.
void apply_readable_combo_stylesheet(QComboBox* combo);
