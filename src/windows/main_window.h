#pragma once

#include <QMainWindow>

#include <memory>

class DatabaseService;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow();

    QString current_mode;
    std::shared_ptr<DatabaseService> db;

private:
    void init_ui();
};
