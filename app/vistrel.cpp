#include "app/vistrel.h"

#include "app/dragstate.h"
#include "app/filedrop.h"
#include "app/positioning.h"
#include "platform/beep.h"
#include "platform/failuredisplay.h"
#include "platform/integertext.h"
#include "resources/systemtext.h"

bool DragActive = false;
std::int32_t DragAnchorX = 0;
std::int32_t DragAnchorY = 0;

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
    // Owned by the window.
    new FileDrop(*this, [this](const QString& fileName, QPoint windowPoint) { fileDropped(fileName, windowPoint); });
}

void TVistrel::ChangeBgBtnClick()
{
    OpenDialog.Title = QString::fromUtf8(SystemText::BackgroundDialogTitle);
    if (!OpenDialog.execute())
        return;
    loadBackground(OpenDialog.FileName);
}

void TVistrel::ChangePicBtnClick()
{
    OpenDialog.Title = QString::fromUtf8(SystemText::PictureDialogTitle);
    if (!OpenDialog.execute())
        return;
    loadPicture(OpenDialog.FileName);
}

void TVistrel::loadBackground(const QString& fileName)
{
    TPicture& picture = Background->picture();
    picture.loadFromFile(fileName);
    // A background that fits is shown at its own size; only one that fills the view is
    // stretched, which with Proportional on scales it down to fit.
    if (picture.width() < Background->width())
        Background->setStretch(false);
    else if (picture.height() < Background->height())
        Background->setStretch(false);
    else
        Background->setStretch(true);
}

void TVistrel::loadPicture(const QString& fileName)
{
    Picture->picture().loadFromFile(fileName);
    Picture->setLeft(Positioning::cornerFor(ScreenCentreX, Background->left(), Picture->width()));
    Picture->setTop(Positioning::cornerFor(ScreenCentreY, Background->top(), Picture->height()));
    XEdit->setText(IntegerText::decimal(ScreenCentreX));
    YEdit->setText(IntegerText::decimal(ScreenCentreY));
}

void TVistrel::openFiles(const std::optional<QString>& background, const std::optional<QString>& picture)
{
    if (background)
        guarded([&] { loadBackground(*background); });
    if (picture)
        guarded([&] { loadPicture(*picture); });
}

void TVistrel::fileDropped(const QString& fileName, QPoint windowPoint)
{
    if (dropsOnBackground(windowPoint))
        guarded([&] { loadBackground(fileName); });
    else
        guarded([&] { loadPicture(fileName); });
}

// The picture view keeps a size of its own until its first move; without an image it is not
// there to be dropped on.
bool TVistrel::dropsOnBackground(QPoint windowPoint) const
{
    const QPoint panelPoint = GrpPanel->mapFrom(this, windowPoint);
    if (!GrpPanel->rect().contains(panelPoint))
        return false;
    const bool onPicture = Picture->picture().graphic() && Picture->geometry().contains(panelPoint);
    return !onPicture;
}

void TVistrel::PictureMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y)
{
    DragActive = true;
    DragAnchorX = X;
    DragAnchorY = Y;
}

void TVistrel::PictureMouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int, int)
{
    DragActive = false;
}

// One drag step: the picture goes where the anchor stays under the pointer, pulled flush against
// an edge it comes near while snapping is checked, and the edits show its centre. Each write of
// an edit runs the text-changed rule at once, nested in the write. When both texts change, the
// run started by XEdit sets the left again and the top from YEdit's old text, so for that moment
// the picture stands back at its old height; the run started by YEdit then puts the top where it
// was set here. When only one text changes, its run reads two texts that already agree.
void TVistrel::PictureMouseMove(Qt::KeyboardModifiers, int X, int Y)
{
    using namespace Positioning;
    if (!DragActive)
        return;
    std::int32_t offsetX = dragOffset(Picture->left(), X, DragAnchorX, Background->left());
    std::int32_t offsetY = dragOffset(Picture->top(), Y, DragAnchorY, Background->top());
    if (SnapToEdges->checkState() == Qt::Checked) {
        offsetX = snapped(offsetX, Background->width(), Picture->width());
        offsetY = snapped(offsetY, Background->height(), Picture->height());
    }
    Picture->setLeft(add(offsetX, Background->left()));
    Picture->setTop(add(offsetY, Background->top()));
    XEdit->setText(IntegerText::decimal(centreOf(offsetX, Picture->width())));
    YEdit->setText(IntegerText::decimal(centreOf(offsetY, Picture->height())));
}

void TVistrel::XUpDownChangingEx(bool& AllowChange, qint16 NewValue, TUpDownDirection)
{
    stepEdit(*XEdit, AllowChange, NewValue);
}

void TVistrel::YUpDownChangingEx(bool& AllowChange, qint16 NewValue, TUpDownDirection)
{
    stepEdit(*YEdit, AllowChange, NewValue);
}

// A spin click adds its step to the edit's value. The spin button's own position never
// changes, also when the text does not convert, so every click hands over +1 or -1.
void TVistrel::stepEdit(TEdit& edit, bool& allowChange, qint16 step)
{
    allowChange = false;
    if (edit.text().isEmpty())
        edit.setText(QStringLiteral("0"));
    const std::int32_t value = IntegerText::toInt(edit.text());
    edit.setText(IntegerText::decimal(Positioning::add(value, step)));
}

// The rule that ties the picture to the two texts: its centre goes to the values of XEdit and
// YEdit. An empty text becomes "0" at once, in a nested run of this rule. The height is read
// after the left was set, which matters while the picture has no image and takes the size 0 x 0
// at its first move.
void TVistrel::XEditChange()
{
    using namespace Positioning;
    if (XEdit->text().isEmpty())
        XEdit->setText(QStringLiteral("0"));
    if (YEdit->text().isEmpty())
        YEdit->setText(QStringLiteral("0"));
    const std::int32_t x = IntegerText::toInt(XEdit->text());
    Picture->setLeft(cornerFor(x, Background->left(), Picture->width()));
    const std::int32_t y = IntegerText::toInt(YEdit->text());
    Picture->setTop(cornerFor(y, Background->top(), Picture->height()));
}

// Typing can only insert digits and delete: every other character beeps and is dropped, Enter,
// Escape and the characters of Ctrl+C, Ctrl+V and Ctrl+X included.
void TVistrel::XEditKeyPress(char& Key)
{
    constexpr char Backspace = 8;
    if ((Key >= '0' && Key <= '9') || Key == Backspace)
        return;
    Beep::play();
    Key = 0;
}
