// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/forms.h"

#include "canvas/form1.h"
#include "palette/form2.h"
#include "save/form3.h"
#include "save/form5.h"
#include "selection/form1a.h"
#include "text/form4.h"

#include <QCoreApplication>
#include <QPointer>

namespace app {

namespace {

QPointer<Form1> f1;
QPointer<Form2> f2;
QPointer<Form1A> f1a;
QPointer<Form3> f3;
QPointer<Form4> f4;
QPointer<Form5> f5;

// Creates the window on first reference and runs its load handler. The
// pointer is set before Load runs, so a load handler that refers to its own
// window (or a nested one that refers back) finds it instead of recursing.
template<typename F>
F &instance(QPointer<F> &slot)
{
    if (!slot) {
        auto *form = new F();
        slot = form;
        form->Load();
    }
    return *slot;
}

} // namespace

Form1 &form1() { return instance(f1); }
Form2 &form2() { return instance(f2); }
Form1A &form1A() { return instance(f1a); }
Form3 &form3() { return instance(f3); }
Form4 &form4() { return instance(f4); }
Form5 &form5() { return instance(f5); }

bool form2Exists() { return !f2.isNull(); }
bool form3Exists() { return !f3.isNull(); }
bool form4Exists() { return !f4.isNull(); }
bool form5Exists() { return !f5.isNull(); }

void End()
{
    // Windows disappear at once; the event loop then returns from exec().
    for (QWidget *w : {static_cast<QWidget *>(f5.data()), static_cast<QWidget *>(f4.data()),
                       static_cast<QWidget *>(f3.data()), static_cast<QWidget *>(f1a.data()),
                       static_cast<QWidget *>(f2.data()), static_cast<QWidget *>(f1.data())})
        if (w)
            w->hide();
    QCoreApplication::exit(0);
}

void destroyAll()
{
    delete f5.data();
    delete f4.data();
    delete f3.data();
    delete f2.data();
    delete f1a.data();
    delete f1.data();
}

} // namespace app
