// The gdk-pixbuf module's C entry points (fill_info, fill_vtable) and the boundary between GLib
// and our C++: every callback runs its C++ part inside guard(), which turns any failure into a
// GError, so that no exception ever unwinds into gdk-pixbuf. The reading and writing themselves
// are XYZPixbufLoad and XYZPixbufSave.

#define GDK_PIXBUF_ENABLE_BACKEND
#include <gdk-pixbuf/gdk-pixbuf-io.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gmodule.h>

#include "base/platformfaults.h"
#include "gdkpixbuf/pixbuffaults.h"
#include "gdkpixbuf/xyzpixbufload.h"
#include "gdkpixbuf/xyzpixbufsave.h"

#include <cstring>
#include <exception>
#include <new>
#include <span>
#include <string>
#include <vector>

namespace {

void setError(GError** error, GdkPixbufError code, const std::string& message)
{
    g_set_error_literal(error, GDK_PIXBUF_ERROR, code, message.c_str());
}

// Runs work, answering whether it ran through; a failure becomes a GError: exhausted memory
// GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY, a refused option BAD_OPTION, a stop asked for FAILED,
// any other of our failures failureCode, all with the failure's own message.
template <class Work>
bool guard(GError** error, GdkPixbufError failureCode, Work&& work) noexcept
{
    try {
        work();
        return true;
    } catch (const EOutOfMemory& e) {
        setError(error, GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY, e.message());
    } catch (const std::bad_alloc&) {
        setError(error, GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY, faultText(PlatformFault::OutOfResources));
    } catch (const EPixbufBadLevel& e) {
        setError(error, GDK_PIXBUF_ERROR_BAD_OPTION, e.message());
    } catch (const EPixbufBadOption& e) {
        setError(error, GDK_PIXBUF_ERROR_BAD_OPTION, e.message());
    } catch (const EPixbufSizeZero& e) {
        setError(error, GDK_PIXBUF_ERROR_FAILED, e.message());
    } catch (const Exception& e) {
        setError(error, failureCode, e.message());
    } catch (...) {
        // Not even the message may escape: building it could fail too.
        try {
            setError(error, GDK_PIXBUF_ERROR_FAILED, faultText(PixbufFault::Unexpected));
        } catch (...) {
            g_set_error_literal(error, GDK_PIXBUF_ERROR, GDK_PIXBUF_ERROR_FAILED, "XYZ loader: unexpected failure");
        }
    }
    return false;
}

struct Context {
    GdkPixbufModuleSizeFunc sizeFunc;
    GdkPixbufModulePreparedFunc preparedFunc;
    GdkPixbufModuleUpdatedFunc updatedFunc;
    gpointer userData;
    XYZPixbufLoad load;
    // The first failure, answered again by stop_load: gdk-pixbuf closes a loader whose write
    // failed, and a caller may ask again.
    GError* failure = nullptr;
};

gpointer beginLoad(GdkPixbufModuleSizeFunc sizeFunc, GdkPixbufModulePreparedFunc preparedFunc,
                   GdkPixbufModuleUpdatedFunc updatedFunc, gpointer userData, GError** error)
{
    Context* context = nullptr;
    guard(error, GDK_PIXBUF_ERROR_FAILED,
          [&] { context = new Context{sizeFunc, preparedFunc, updatedFunc, userData, {}, nullptr}; });
    return context;
}

gboolean fail(Context& context, GError* failure, GError** error)
{
    context.failure = g_error_copy(failure);
    g_propagate_error(error, failure);
    return FALSE;
}

// Tells the size the header states as soon as it is in, before any pixel. The size callback may
// answer another size (gdk_pixbuf_loader_set_size): gdk-pixbuf scales the finished picture to it
// itself (GdkPixbufLoader does for every module that hands out another size). A width or height
// of 0 asks to stop (gdk_pixbuf_get_file_info does, once it knows the size).
gboolean loadIncrement(gpointer data, const guchar* bytes, guint count, GError** error)
{
    auto& context = *static_cast<Context*>(data);
    if (context.failure) {
        g_propagate_error(error, g_error_copy(context.failure));
        return FALSE;
    }
    GError* failure = nullptr;
    bool headerIn = false;
    if (!guard(&failure, GDK_PIXBUF_ERROR_CORRUPT_IMAGE,
               [&] { headerIn = context.load.append(std::span(bytes, std::size_t(count))); }))
        return fail(context, failure, error);
    if (!headerIn)
        return TRUE;
    int width = context.load.size()->width;
    int height = context.load.size()->height;
    if (context.sizeFunc)
        context.sizeFunc(&width, &height, context.userData);
    if (width == 0 || height == 0) {
        guard(&failure, GDK_PIXBUF_ERROR_FAILED, [] { raiseFault(PixbufFault::SizeZero); });
        return fail(context, failure, error);
    }
    return TRUE;
}

// The whole file is in: the codec reads it, and the picture goes out at once, RGB without alpha.
gboolean stopLoad(gpointer data, GError** error)
{
    auto* context = static_cast<Context*>(data);
    GdkPixbuf* pixbuf = nullptr;
    bool read = false;
    if (context->failure) {
        if (error && !*error)
            *error = g_error_copy(context->failure);
    } else {
        read = guard(error, GDK_PIXBUF_ERROR_CORRUPT_IMAGE, [&] {
            const RasterImage picture = context->load.finish();
            pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, picture.width(), picture.height());
            if (!pixbuf)
                raiseFault(PlatformFault::OutOfResources);
            XYZPixbufLoad::writeRgb(picture, gdk_pixbuf_get_pixels(pixbuf), gdk_pixbuf_get_rowstride(pixbuf));
        });
    }
    if (read) {
        if (context->preparedFunc)
            context->preparedFunc(pixbuf, nullptr, context->userData);
        if (context->updatedFunc)
            context->updatedFunc(pixbuf, 0, 0, gdk_pixbuf_get_width(pixbuf), gdk_pixbuf_get_height(pixbuf),
                                 context->userData);
    }
    if (pixbuf)
        g_object_unref(pixbuf);
    g_clear_error(&context->failure);
    delete context;
    return read;
}

// The bytes of an XYZ file for the picture, handed to saveFunc; the one option is
// "compression", the zlib level 0 to 9 (9 when not given), as the PNG saver takes it.
gboolean saveToCallback(GdkPixbufSaveFunc saveFunc, gpointer userData, GdkPixbuf* pixbuf, gchar** keys,
                        gchar** values, GError** error)
{
    std::vector<unsigned char> file;
    const bool encoded = guard(error, GDK_PIXBUF_ERROR_FAILED, [&] {
        int level = 9;
        for (int i = 0; keys && keys[i]; ++i) {
            if (std::strcmp(keys[i], "compression") != 0)
                raiseFault(PixbufFault::BadOption, {keys[i]});
            level = XYZPixbufSave::level(values[i] ? values[i] : "");
        }
        if (gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 || gdk_pixbuf_get_colorspace(pixbuf) != GDK_COLORSPACE_RGB)
            raiseFault(PixbufFault::Unexpected);
        file = XYZPixbufSave::encode(gdk_pixbuf_read_pixels(pixbuf), gdk_pixbuf_get_width(pixbuf),
                                     gdk_pixbuf_get_height(pixbuf), gdk_pixbuf_get_rowstride(pixbuf),
                                     gdk_pixbuf_get_n_channels(pixbuf), level);
    });
    return encoded && saveFunc(reinterpret_cast<const gchar*>(file.data()), gsize(file.size()), error, userData);
}

gboolean saveOptionSupported(const gchar* key)
{
    return std::strcmp(key, "compression") == 0;
}

} // namespace

extern "C" {

G_MODULE_EXPORT void fill_vtable(GdkPixbufModule* module)
{
    module->begin_load = beginLoad;
    module->stop_load = stopLoad;
    module->load_increment = loadIncrement;
    module->save_to_callback = saveToCallback;
    module->is_save_option_supported = saveOptionSupported;
}

G_MODULE_EXPORT void fill_info(GdkPixbufFormat* info)
{
    // The magic at offset 0, every byte compared (no mask), fully sure of the format.
    static GdkPixbufModulePattern signature[] = {
        {const_cast<gchar*>("XYZ1"), nullptr, 100},
        {nullptr, nullptr, 0},
    };
    static const gchar* mimeTypes[] = {"image/x-xyz", nullptr};
    static const gchar* extensions[] = {"xyz", nullptr};
    info->name = const_cast<gchar*>("xyz");
    info->signature = signature;
    info->description = const_cast<gchar*>("XYZ image");
    info->mime_types = const_cast<gchar**>(mimeTypes);
    info->extensions = const_cast<gchar**>(extensions);
    info->flags = GDK_PIXBUF_FORMAT_WRITABLE | GDK_PIXBUF_FORMAT_THREADSAFE;
    info->license = const_cast<gchar*>("Vistrel 2000");
}

} // extern "C"
