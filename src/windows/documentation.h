#pragma once

#include <QDialog>

// The documentation window: the program's manual.
class Tdoc : public QDialog
{
    Q_OBJECT

public:
    explicit Tdoc(QWidget* parent = nullptr);
};
