#pragma once

#include "platform/form.h"
#include "platform/opendialog.h"
#include "platform/updown.h"
#include "ui_vistrel.h"

// The main window: the black 320 x 240 screen area with the background and the picture, the
// picture's coordinates with their spin buttons and the snap check box, and the two buttons
// that load the images. Its components come from the form description (the Ui base); its nine
// handlers are bound to their events in bindEvents(), each run under the failure display.
class TVistrel : public TForm, public Ui::VistrelForm {
    Q_OBJECT

public:
    explicit TVistrel(QWidget* parent = nullptr);
    ~TVistrel() override;

    TOpenDialog OpenDialog;

    void ChangeBgBtnClick();
    void ChangePicBtnClick();
    void PictureMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void PictureMouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void PictureMouseMove(Qt::KeyboardModifiers Shift, int X, int Y);
    void XUpDownChangingEx(bool& AllowChange, qint16 NewValue, TUpDownDirection Direction);
    void YUpDownChangingEx(bool& AllowChange, qint16 NewValue, TUpDownDirection Direction);
    void XEditChange();
    void XEditKeyPress(char& Key);

private:
    void bindEvents();
    void stepEdit(TEdit& edit, bool& allowChange, qint16 step);
};
