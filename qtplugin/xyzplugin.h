#pragma once

#include <QImageIOPlugin>

// The entry point Qt loads from its imageformats folder: answers for the key "xyz" (and files
// that start with the magic "XYZ1") with an XYZHandler.
class XYZPlugin : public QImageIOPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "xyz.json")

public:
    Capabilities capabilities(QIODevice* device, const QByteArray& format) const override;
    QImageIOHandler* create(QIODevice* device, const QByteArray& format = QByteArray()) const override;
};
