#pragma once

#include <QImage>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>

class QPainter;
class TGraphic;
class TStream;

// A graphic class known at run time: the picture format registry stores it, makes empty
// instances through it and removes a class together with the classes derived from it.
class TGraphicClass {
public:
    using Factory = std::unique_ptr<TGraphic> (*)();

    constexpr TGraphicClass(const char* name, const TGraphicClass* parent, Factory factory)
        : name_(name), parent_(parent), factory_(factory)
    {
    }

    const char* name() const { return name_; }
    const TGraphicClass* parent() const { return parent_; }
    bool inheritsFrom(const TGraphicClass& ancestor) const;
    // An empty instance; the abstract base class makes none.
    std::unique_ptr<TGraphic> create() const;

private:
    const char* name_;
    const TGraphicClass* parent_;
    Factory factory_;
};

// The base of every image kind: a size in pixels, a transparency flag that the image view
// sets and a transparency query that each class answers, reading and writing through byte
// streams, and drawing into a rectangle. Raises failures of the Exception hierarchy.
class TGraphic {
public:
    TGraphic() = default;
    TGraphic(const TGraphic&) = delete;
    TGraphic& operator=(const TGraphic&) = delete;
    virtual ~TGraphic();

    static const TGraphicClass& staticClass();
    virtual const TGraphicClass& graphicClass() const = 0;

    virtual int width() const = 0;
    virtual int height() const = 0;
    bool empty() const { return width() <= 0 || height() <= 0; }

    // The flag as last set; setting a different value signals a change.
    bool transparentFlag() const { return transparentFlag_; }
    void setTransparent(bool transparent);
    // Whether drawing leaves pixels out; the class decides, by default from the flag.
    virtual bool transparent() const { return transparentFlag_; }
    // Whether an image view sets the flag to its own Transparent setting. Kinds whose
    // transparency is settled when they are made (icons, metafiles) answer false.
    virtual bool takesViewTransparency() const { return true; }

    // Reads the image from the stream's current position; the stream is the file's content.
    virtual void loadFromStream(TStream& stream) = 0;
    virtual void saveToStream(TStream& stream) const = 0;
    void loadFromFile(const QString& fileName);
    // Writes the image to a temporary file beside fileName and renames it over fileName only
    // when the whole image is written and flushed (FileReplacement): a failed save leaves an
    // existing file as it was and no temporary file behind.
    void saveToFile(const QString& fileName) const;

    // Draws the image into rect (device coordinates of the painter) as its kind draws:
    // scaled by whole rows and columns, with its transparent pixels left out. May raise.
    virtual void draw(QPainter& painter, const QRect& rect) = 0;

    // The image at its own size with its own transparency, for writing it in another format:
    // Format_ARGB32 (or an indexed image where the kind keeps its palette); a null image when
    // empty. By default the image drawn into its own rectangle over full transparency, in an image
    // allocated through ImageLimits, which raises EOutOfResources beyond its bounds. May raise as
    // draw() does.
    virtual QImage toImage();

    // Change: the image's content, size or transparency changed. Progress: a long read
    // reports its percentage.
    std::function<void(TGraphic&)> onChange;
    std::function<void(TGraphic&, int percent)> onProgress;

protected:
    void changed();
    void progress(int percent);

private:
    bool transparentFlag_ = false;
};

// Declares the class reference of a graphic class; VISTREL_DEFINE_GRAPHIC_CLASS defines it.
#define VISTREL_GRAPHIC_CLASS(Name)                                                     \
public:                                                                                 \
    static const TGraphicClass& staticClass();                                          \
    const TGraphicClass& graphicClass() const override { return staticClass(); }        \
                                                                                        \
private:

// Defines staticClass() of Name, declared with VISTREL_GRAPHIC_CLASS and derived from Parent;
// the class makes its empty instances with its default constructor.
#define VISTREL_DEFINE_GRAPHIC_CLASS(Name, Parent)                                      \
    const TGraphicClass& Name::staticClass()                                            \
    {                                                                                   \
        static const TGraphicClass graphicClass(#Name, &Parent::staticClass(),          \
                                                [] { return std::unique_ptr<TGraphic>(new Name); }); \
        return graphicClass;                                                            \
    }
