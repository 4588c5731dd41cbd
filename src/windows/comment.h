#pragma once

#include <QDialog>

// The comment form: sends a comment to the program's makers.
class Tbugrep : public QDialog
{
    Q_OBJECT

public:
    explicit Tbugrep(QWidget* parent = nullptr);
};
