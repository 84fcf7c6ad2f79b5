#include "vistrel.h"

#include "failuredisplay.h"
#include "systemtext.h"

namespace {

// The middle of the 320 x 240 screen, where a new picture's centre goes.
constexpr int ScreenCentreX = 160;
constexpr int ScreenCentreY = 120;

// The window font, "MS Sans Serif" with a character height of 11 pixels, or the closest
// sans-serif face the system has.
QFont windowFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

} // namespace

TVistrel::TVistrel(QWidget* parent) : TForm(parent)
{
    setupUi(this);
    setFont(windowFont());
    OpenDialog.Filter = QString::fromUtf8(SystemText::OpenDialogFilter);
    OpenDialog.Options = TOpenOption::ofHideReadOnly | TOpenOption::ofNoValidate | TOpenOption::ofPathMustExist
        | TOpenOption::ofFileMustExist | TOpenOption::ofNoTestFileCreate | TOpenOption::ofEnableSizing
        | TOpenOption::ofDontAddToRecent;
    bindEvents();
    finishLoading();
}

TVistrel::~TVistrel() = default;

// The one place where events meet their handlers.
void TVistrel::bindEvents()
{
    connect(ChangeBgBtn, &QPushButton::clicked, this, [this] { guarded([&] { ChangeBgBtnClick(); }); });
    connect(ChangePicBtn, &QPushButton::clicked, this, [this] { guarded([&] { ChangePicBtnClick(); }); });
    connect(Picture, &TImage::mouseDown, this, [this](Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
        guarded([&] { PictureMouseDown(button, shift, x, y); });
    });
    connect(Picture, &TImage::mouseMove, this, [this](Qt::KeyboardModifiers shift, int x, int y) {
        guarded([&] { PictureMouseMove(shift, x, y); });
    });
    connect(Picture, &TImage::mouseUp, this, [this](Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
        guarded([&] { PictureMouseUp(button, shift, x, y); });
    });
    for (TEdit* edit : {XEdit, YEdit}) {
        connect(edit, &TEdit::changed, this, [this] { guarded([&] { XEditChange(); }); });
        connect(edit, &TEdit::keyPress, this, [this](char& key) { guarded([&] { XEditKeyPress(key); }); });
    }
    connect(XUpDown, &TJvUpDown::changingEx, this, [this](bool& allow, qint16 newValue, TUpDownDirection direction) {
        guarded([&] { XUpDownChangingEx(allow, newValue, direction); });
    });
    connect(YUpDown, &TJvUpDown::changingEx, this, [this](bool& allow, qint16 newValue, TUpDownDirection direction) {
        guarded([&] { YUpDownChangingEx(allow, newValue, direction); });
    });
}

void TVistrel::ChangeBgBtnClick()
{
    OpenDialog.Title = QString::fromUtf8(SystemText::BackgroundDialogTitle);
    if (!OpenDialog.execute())
        return;
    TPicture& picture = Background->picture();
    picture.loadFromFile(OpenDialog.FileName);
    // A background that fits is shown at its own size; only one that fills the view is
    // stretched, which with Proportional on scales it down to fit.
    if (picture.width() < Background->width())
        Background->setStretch(false);
    else if (picture.height() < Background->height())
        Background->setStretch(false);
    else
        Background->setStretch(true);
}

void TVistrel::ChangePicBtnClick()
{
    OpenDialog.Title = QString::fromUtf8(SystemText::PictureDialogTitle);
    if (!OpenDialog.execute())
        return;
    Picture->picture().loadFromFile(OpenDialog.FileName);
    Picture->setLeft(Background->left() + ScreenCentreX - Picture->width() / 2);
    Picture->setTop(Background->top() + ScreenCentreY - Picture->height() / 2);
    XEdit->setText(QString::number(ScreenCentreX));
    YEdit->setText(QString::number(ScreenCentreY));
}
void TVistrel::PictureMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}
void TVistrel::PictureMouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}
void TVistrel::PictureMouseMove(Qt::KeyboardModifiers, int, int) {}
void TVistrel::XUpDownChangingEx(bool&, qint16, TUpDownDirection) {}
void TVistrel::YUpDownChangingEx(bool&, qint16, TUpDownDirection) {}
void TVistrel::XEditChange() {}
void TVistrel::XEditKeyPress(char&) {}
