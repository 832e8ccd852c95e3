// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/runtime/controls.h"
#include "platform/surface/surface.h"

// The selection window "選択範囲ツール": a fresh capture of the screen shown
// pixel for pixel over the whole screen, where the save tool's rectangle is
// dragged out. Unit: pixels.
class Form1A : public platform::Surface
{
    Q_OBJECT

public:
    Form1A();

    void Load();

    platform::PictureBox *picImage;  // hidden: the working picture
    platform::PictureBox *picSelect; // hidden: the lifted rectangle
    platform::PictureBox *picView;   // what the user sees and drags on

    void picView_MouseDown(int button, int shift, float x, float y);
    void picView_MouseMove(int button, int shift, float x, float y);
    void picView_MouseUp(int button, int shift, float x, float y);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
};
