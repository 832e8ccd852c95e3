#pragma once

#include <QWidget>

class Form4 : public QWidget
{
    Q_OBJECT

public:
    Form4();
    void Load();
};
