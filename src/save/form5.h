#pragma once

#include <QWidget>

class Form5 : public QWidget
{
    Q_OBJECT

public:
    Form5();
    void Load();
};
