#pragma once

#include "platform/form.h"
#include "platform/opendialog.h"
#include "platform/updown.h"
#include "ui_vistrel.h"

#include <optional>

// The main window: the black 320 x 240 screen area with the background and the picture, the
// picture's coordinates with their spin buttons and the snap check box, and the two buttons
// that load the images. Its components come from the form description (the Ui base); its nine
// handlers are bound to their events in bindEvents(), each run under the failure display.
// Files come in through the two dialogs, the command line (openFiles) and drops: a file dropped
// on the screen area outside the picture becomes the background, one dropped on the picture or
// anywhere else in the window the picture.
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

    // What the two buttons do with the file chosen in their dialog: loads fileName as the
    // background (which is stretched only when it fills the screen area) or as the picture (its
    // centre on the middle of the screen, the edits "160" and "120"). A failed load raises what
    // the picture's load raises and leaves both views and the edits as they were.
    void loadBackground(const QString& fileName);
    void loadPicture(const QString& fileName);
    // The files the program was started with, each loaded under the failure display, the
    // background first: a failure is shown and the other file is loaded all the same.
    void openFiles(const std::optional<QString>& background, const std::optional<QString>& picture);

private:
    void bindEvents();
    void fileDropped(const QString& fileName, QPoint windowPoint);
    // Whether a file dropped at windowPoint becomes the background: on the screen area, and not
    // on the picture's image.
    bool dropsOnBackground(QPoint windowPoint) const;
    void stepEdit(TEdit& edit, bool& allowChange, qint16 step);
};
