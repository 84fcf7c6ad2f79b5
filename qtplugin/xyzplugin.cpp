/*
 * Tells Qt what can be done with a format name or an open device, and makes the handler for it.
 */
#include "qtplugin/xyzplugin.h"

#include "qtplugin/xyzhandler.h"

QImageIOPlugin::Capabilities XYZPlugin::capabilities(QIODevice* device, const QByteArray& format) const
{
    if (format == "xyz")
        return CanRead | CanWrite;
    // Without a name the device decides; a name other than xyz is declined, even for a device
    // holding XYZ bytes.
    if (!format.isEmpty() || !device || !device->isOpen())
        return {};
    Capabilities answer;
    if (device->isReadable() && XYZHandler::canRead(device))
        answer |= CanRead;
    if (device->isWritable())
        answer |= CanWrite;
    return answer;
}

QImageIOHandler* XYZPlugin::create(QIODevice* device, const QByteArray& format) const
{
    auto* handler = new XYZHandler;
    handler->setDevice(device);
    handler->setFormat(format.isEmpty() ? QByteArray("xyz") : format);
    return handler;
}
