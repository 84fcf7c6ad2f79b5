#pragma once

#include <QString>

#include <functional>
#include <memory>

class TFileFormatsList;
class TGraphic;

// Holds at most one image and tells its view when the image is replaced or changes.
// Width and height are the image's, or 0 without one.
class TPicture {
public:
    TPicture();
    TPicture(const TPicture&) = delete;
    TPicture& operator=(const TPicture&) = delete;
    ~TPicture();

    TGraphic* graphic() const { return graphic_.get(); }
    void setGraphic(std::unique_ptr<TGraphic> graphic);
    int width() const;
    int height() const;

    // Loads a file through the registry, the class chosen by the name's extension. On failure
    // the new image is destroyed, the failure goes on to the caller and the picture keeps its
    // previous image, untouched. Raises EInvalidGraphic "Unbekannte Bilddateierweiterung (.%s)"
    // before opening anything when no class is registered for the extension, EFOpenError when
    // the file cannot be opened, or whatever the class's reader raises.
    void loadFromFile(const QString& fileName);
    void loadFromFile(const QString& fileName, const TFileFormatsList& formats);

    std::function<void()> onChange;
    std::function<void(int percent)> onProgress;

private:
    void forwardProgress(TGraphic& graphic);
    void graphicChanged();

    std::unique_ptr<TGraphic> graphic_;
};
