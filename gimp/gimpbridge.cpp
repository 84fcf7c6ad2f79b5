// The plug-in's every call into GIMP 2.10's interface: the registration of file-xyz-load and
// file-xyz-save, their run, the pixels between GEGL buffers and XYZGimpFile, and the export
// dialog. A port to another GIMP interface changes this file only. No exception leaves run():
// any failure becomes the procedure's error status with the failure's message.

#include <libgimp/gimp.h>
#include <libgimp/gimpui.h>

#include "base/platformfaults.h"
#include "gimp/gimpfaults.h"
#include "gimp/xyzgimpfile.h"

#include <filesystem>
#include <new>
#include <string>

namespace {

constexpr char LoadProcedure[] = "file-xyz-load";
// Also the key under which runSave() stores and finds the export settings, so a new name would
// lose sight of those already stored.
constexpr char SaveProcedure[] = "file-xyz-save";
constexpr char Binary[] = "file-xyz";
constexpr char MimeType[] = "image/x-xyz";

// The export settings as GIMP keeps them between runs (gimp_set_data).
struct StoredSettings {
    // The struct is stored as raw bytes, so its fields stay plain fixed-size integers. These
    // initial values hold when nothing has been stored yet.
    gint32 level = 9;
    gint32 refuseAlpha = 0;
};

// Every run mode passes through here, so a level from a script or from stored data is checked just
// like one from the dialog. Any refuseAlpha other than 0 means refuse.
XYZGimpFile::Settings settingsOf(const StoredSettings& stored)
{
    if (stored.level < 0 || stored.level > 9)
        raiseFault(GimpFault::BadLevel, {stored.level});
    return {stored.level, stored.refuseAlpha ? XYZGimpFile::Transparency::Refuse : XYZGimpFile::Transparency::IndexZero};
}

// GIMP calls this to learn what the plug-in offers. Each procedure is installed before its
// handlers are registered, because the handlers refer to it by name.
void query()
{
    static const GimpParamDef loadArgs[] = {
        {GIMP_PDB_INT32, const_cast<gchar*>("run-mode"),
         const_cast<gchar*>("The run mode { RUN-INTERACTIVE (0), RUN-NONINTERACTIVE (1) }")},
        {GIMP_PDB_STRING, const_cast<gchar*>("filename"), const_cast<gchar*>("The name of the file to load")},
        {GIMP_PDB_STRING, const_cast<gchar*>("raw-filename"), const_cast<gchar*>("The name entered")},
    };
    static const GimpParamDef loadValues[] = {
        {GIMP_PDB_IMAGE, const_cast<gchar*>("image"), const_cast<gchar*>("Output image")},
    };
    // runSave() reads these by position: image 1, drawable 2, filename 3, compression 5,
    // refuse-alpha 6. A change of order here must be made there too.
    static const GimpParamDef saveArgs[] = {
        {GIMP_PDB_INT32, const_cast<gchar*>("run-mode"),
         const_cast<gchar*>("The run mode { RUN-INTERACTIVE (0), RUN-NONINTERACTIVE (1) }")},
        {GIMP_PDB_IMAGE, const_cast<gchar*>("image"), const_cast<gchar*>("Input image")},
        {GIMP_PDB_DRAWABLE, const_cast<gchar*>("drawable"), const_cast<gchar*>("Drawable to export")},
        {GIMP_PDB_STRING, const_cast<gchar*>("filename"), const_cast<gchar*>("The name of the file to export the image in")},
        {GIMP_PDB_STRING, const_cast<gchar*>("raw-filename"), const_cast<gchar*>("The name entered")},
        {GIMP_PDB_INT32, const_cast<gchar*>("compression"), const_cast<gchar*>("zlib compression level (0 - 9)")},
        {GIMP_PDB_INT32, const_cast<gchar*>("refuse-alpha"),
         const_cast<gchar*>("0: pixels less than half opaque take palette index 0, the colour the game leaves out; "
                            "1: refuse an image with pixels that are not fully opaque")},
    };

    gimp_install_procedure(LoadProcedure, "Loads XYZ images",
                           "Opens an XYZ file, the 256-colour format of the game, as an indexed image: its "
                           "palette in file order as the colour map, its indices as the pixels.",
                           "Vistrel 2000", "Vistrel 2000", "2024", "XYZ image", nullptr, GIMP_PLUGIN,
                           G_N_ELEMENTS(loadArgs), G_N_ELEMENTS(loadValues), loadArgs, loadValues);
    gimp_register_file_handler_mime(LoadProcedure, MimeType);
    // The magic is the string XYZ1 at offset 0, so a file is recognised by its content even
    // without the xyz extension.
    gimp_register_magic_load_handler(LoadProcedure, "xyz", "", "0,string,XYZ1");

    // The star in each image type admits drawables with and without alpha.
    gimp_install_procedure(SaveProcedure, "Exports XYZ images",
                           "Exports the drawable as an XYZ file. An indexed image keeps its colour map (padded "
                           "to 256 entries) and its indices; an RGB or grey image of at most 256 colours gets "
                           "them as its palette in the order they first occur, and one of more is refused. XYZ "
                           "keeps no alpha: pixels less than half opaque take index 0, or the image is refused "
                           "(refuse-alpha). Called with the first 5 arguments only, the compression is 9 and "
                           "refuse-alpha 0; gimp-file-save passes 0 for both.",
                           "Vistrel 2000", "Vistrel 2000", "2024", "XYZ image", "INDEXED*, RGB*, GRAY*",
                           GIMP_PLUGIN, G_N_ELEMENTS(saveArgs), 0, saveArgs, nullptr);
    gimp_register_file_handler_mime(SaveProcedure, MimeType);
    gimp_register_save_handler(SaveProcedure, "xyz", "");
}

// GEGL is set up only where pixels move: it loads its modules, the slowest part of a run, and a
// file the codec refuses need not wait for it.
void initGegl()
{
    gegl_init(nullptr, nullptr);
}

// Decodes the file completely before asking GIMP for anything, so a file that cannot be read
// leaves no half-made image behind.
gint32 openImage(const gchar* fileName)
{
    // GLib's file names are the system's bytes, as the path holds them.
    const XYZGimpFile::Opened opened = XYZGimpFile::open(std::filesystem::path(fileName));
    initGegl();
    const gint32 image = gimp_image_new(opened.width, opened.height, GIMP_INDEXED);
    if (image == -1)
        raiseFault(PlatformFault::OutOfResources);
    gimp_image_set_filename(image, fileName);
    // GIMP wants the number of colours, not bytes: a map of 768 bytes is 256 colours of 3 bytes
    // each.
    gimp_image_set_colormap(image, opened.colormap.data(), gint(opened.colormap.size() / 3));
    const gint32 layer = gimp_layer_new(image, "Background", opened.width, opened.height, GIMP_INDEXED_IMAGE, 100,
                                        gimp_image_get_default_new_layer_mode(image));
    // A parent of -1 puts the layer at the top level of the image, at position 0.
    gimp_image_insert_layer(image, layer, -1, 0);
    GeglBuffer* buffer = gimp_drawable_get_buffer(layer);
    // The layer's own format is the colour map's: the bytes go in as indices.
    gegl_buffer_set(buffer, GEGL_RECTANGLE(0, 0, opened.width, opened.height), 0, nullptr,
                    opened.indices.data(), GEGL_AUTO_ROWSTRIDE);
    // Giving up the buffer is what commits the written pixels to GIMP, so it must come before the
    // image is handed back.
    g_object_unref(buffer);
    return image;
}

// The drawable's pixels as XYZGimpFile takes them: indexed as the colour map's indices (and
// alpha), anything else as 8-bit gamma-corrected colours (and alpha).
XYZGimpFile::Layer layerOf(gint32 image, gint32 drawable)
{
    XYZGimpFile::Layer layer;
    layer.width = gimp_drawable_width(drawable);
    layer.height = gimp_drawable_height(drawable);
    layer.indexed = gimp_drawable_is_indexed(drawable);
    layer.alpha = gimp_drawable_has_alpha(drawable);
    // An indexed drawable is read in its own format so that no conversion touches the indices. A
    // grey one is widened to three equal channels, which spares XYZGimpFile a case of its own.
    const Babl* format = layer.indexed ? gimp_drawable_get_format(drawable)
                                       : babl_format(layer.alpha ? "R'G'B'A u8" : "R'G'B' u8");
    if (layer.indexed) {
        gint colors = 0;
        // GIMP hands out a copy of the colour map that the caller must free.
        guchar* colormap = gimp_image_get_colormap(image, &colors);
        layer.colormap.assign(colormap, colormap + std::size_t(colors) * 3);
        g_free(colormap);
    }
    // One byte for indexed, 2 for indexed with alpha, 3 for RGB and 4 for RGB with alpha. It must
    // agree with the format chosen above, or the read below would not fit the vector.
    const std::size_t pixelBytes = (layer.indexed ? 1 : 3) + (layer.alpha ? 1 : 0);
    // Widened before multiplying, so that a large drawable does not overflow int. A 10 x 4
    // drawable with RGB and alpha takes 160 bytes.
    layer.pixels.resize(std::size_t(layer.width) * std::size_t(layer.height) * pixelBytes);
    GeglBuffer* buffer = gimp_drawable_get_buffer(drawable);
    // Scale 1.0 reads the pixels as they are, and the automatic row stride packs the rows without
    // padding, as the size above assumes.
    gegl_buffer_get(buffer, GEGL_RECTANGLE(0, 0, layer.width, layer.height), 1.0, format, layer.pixels.data(),
                    GEGL_AUTO_ROWSTRIDE, GEGL_ABYSS_NONE);
    g_object_unref(buffer);
    return layer;
}

// The export dialog: the compression level and what becomes of transparent pixels. Answers
// whether the user chose Export.
bool exportDialog(StoredSettings& settings)
{
    GtkWidget* dialog = gimp_export_dialog_new("XYZ", Binary, SaveProcedure);
    GtkWidget* box = gtk_vbox_new(FALSE, 12);
    gtk_container_set_border_width(GTK_CONTAINER(box), 12);
    gtk_box_pack_start(GTK_BOX(gimp_export_dialog_get_content_area(dialog)), box, TRUE, TRUE, 0);

    GtkWidget* table = gtk_table_new(1, 3, FALSE);
    gtk_table_set_col_spacings(GTK_TABLE(table), 6);
    gtk_box_pack_start(GTK_BOX(box), table, FALSE, FALSE, 0);
    GtkObject* level = gimp_scale_entry_new(GTK_TABLE(table), 0, 0, "Co_mpression level:", 125, 0, settings.level,
                                            0.0, 9.0, 1.0, 1.0, 0, TRUE, 0.0, 0.0,
                                            "zlib level: 0 stores, 9 compresses most (and takes longest)", nullptr);
    // The callback writes the adjustment's value as an integer through this pointer, so settings
    // must outlive the dialog.
    g_signal_connect(level, "value-changed", G_CALLBACK(gimp_int_adjustment_update), &settings.level);

    GtkWidget* zero = gtk_radio_button_new_with_mnemonic(
        nullptr, "_Transparent pixels take palette index 0 (the colour the game leaves out)");
    GtkWidget* refuse = gtk_radio_button_new_with_mnemonic_from_widget(
        GTK_RADIO_BUTTON(zero), "_Refuse an image with transparent pixels");
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(settings.refuseAlpha ? refuse : zero), TRUE);
    // One handler is enough for both buttons: choosing the other one switches this one off, which
    // writes 0.
    g_signal_connect(refuse, "toggled", G_CALLBACK(gimp_toggle_button_update), &settings.refuseAlpha);
    gtk_box_pack_start(GTK_BOX(box), zero, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), refuse, FALSE, FALSE, 0);

    gtk_widget_show_all(dialog);
    // Closing the window or pressing Escape counts as cancelling, like any response other than OK.
    const bool chosen = gimp_dialog_run(GIMP_DIALOG(dialog)) == GTK_RESPONSE_OK;
    gtk_widget_destroy(dialog);
    return chosen;
}

// The message of the last failure, kept for GIMP to read after run() returns.
std::string& lastMessage()
{
    // Static, because GIMP gets a pointer to the text and not a copy. The text holds until the
    // next failure replaces it.
    static std::string message;
    return message;
}

// Runs work; a failure becomes the status GIMP_PDB_EXECUTION_ERROR with its message.
template <class Work>
GimpPDBStatusType guard(Work&& work) noexcept
{
    try {
        // The status of work passes through unchanged, which lets runSave() answer GIMP_PDB_CANCEL
        // without raising anything.
        return work();
    } catch (const Exception& e) {
        lastMessage() = e.message();
    } catch (const std::bad_alloc&) {
        lastMessage() = faultText(PlatformFault::OutOfResources);
    } catch (...) {
        // Building this message may need memory and fail as well. Since guard() is noexcept, an
        // exception escaping here would end the process.
        try {
            lastMessage() = faultText(GimpFault::Unexpected);
        } catch (...) {
            return GIMP_PDB_EXECUTION_ERROR;
        }
    }
    return GIMP_PDB_EXECUTION_ERROR;
}

// Settles the settings by run mode, lets GIMP convert the image when a user is present, then reads
// the pixels and writes the file. run() has already made sure of the first five arguments.
GimpPDBStatusType runSave(gint argCount, const GimpParam* args)
{
    const auto runMode = GimpRunMode(args[0].data.d_int32);
    // Not const: gimp_export_image() may put the IDs of a converted copy in both variables.
    gint32 image = args[1].data.d_image;
    gint32 drawable = args[2].data.d_drawable;
    const gchar* fileName = args[3].data.d_string;

    initGegl();
    StoredSettings stored;
    GimpExportReturn exported = GIMP_EXPORT_IGNORE;
    if (runMode == GIMP_RUN_NONINTERACTIVE) {
        // The two settings come together or not at all, so a call with 6 arguments is refused.
        if (argCount != 5 && argCount != 7)
            raiseFault(GimpFault::BadArguments);
        if (argCount == 7)
            stored = {args[5].data.d_int32, args[6].data.d_int32};
    } else {
        // Interactive runs start from the last settings, and a run with the last values uses them
        // without a dialog. When none are stored, stored keeps its defaults of 9 and 0.
        gimp_get_data(SaveProcedure, &stored);
        if (runMode == GIMP_RUN_INTERACTIVE) {
            gimp_ui_init(Binary, FALSE);
            exported = gimp_export_image(&image, &drawable, "XYZ",
                                         GimpExportCapabilities(GIMP_EXPORT_CAN_HANDLE_INDEXED | GIMP_EXPORT_CAN_HANDLE_RGB
                                                                | GIMP_EXPORT_CAN_HANDLE_GRAY | GIMP_EXPORT_CAN_HANDLE_ALPHA));
            // On cancel no copy has been made, so nothing needs deleting.
            if (exported == GIMP_EXPORT_CANCEL)
                return GIMP_PDB_CANCEL;
            if (!exportDialog(stored)) {
                // ExportCopy does not exist yet at this point, so a copy has to be deleted by hand
                // before returning.
                if (exported == GIMP_EXPORT_EXPORT)
                    gimp_image_delete(image);
                return GIMP_PDB_CANCEL;
            }
        }
    }
    // The copy gimp_export_image() made goes whatever the outcome.
    struct ExportCopy {
        gint32 image;
        bool made;
        ~ExportCopy()
        {
            // Deletes only a copy: when GIMP exported the image as it was, image is still the
            // user's own.
            if (made)
                gimp_image_delete(image);
        }
    } copy{image, exported == GIMP_EXPORT_EXPORT};
    // Checked before the pixels are fetched, so a bad level costs no reading and writes no file.
    const XYZGimpFile::Settings settings = settingsOf(stored);
    XYZGimpFile::save(std::filesystem::path(fileName), layerOf(image, drawable), settings);
    // Reached only after a successful save, so a failed or cancelled export leaves the remembered
    // settings alone. Scripted calls do not change what the user sees next time.
    if (runMode != GIMP_RUN_NONINTERACTIVE)
        gimp_set_data(SaveProcedure, &stored, sizeof stored);
    return GIMP_PDB_SUCCESS;
}

// GIMP's entry for both procedures: it picks one by name, runs it inside guard() and packs the
// outcome into answer, status first.
void run(const gchar* name, gint argCount, const GimpParam* args, gint* valueCount, GimpParam** values)
{
    // GIMP reads the values after run() has returned, so they cannot live on the stack.
    static GimpParam answer[2];
    *values = answer;
    *valueCount = 1;
    answer[0].type = GIMP_PDB_STATUS;

    // Stands when the name is unknown or too few arguments came, as neither branch below then
    // runs.
    GimpPDBStatusType status = GIMP_PDB_CALLING_ERROR;
    // Two arguments are enough, since loading reads only the file name at index 1; it behaves the
    // same in every run mode.
    if (g_strcmp0(name, LoadProcedure) == 0 && argCount >= 2) {
        gint32 image = -1;
        status = guard([&] {
            image = openImage(args[1].data.d_string);
            return GIMP_PDB_SUCCESS;
        });
        // The image ID goes out only on success; otherwise it would still be -1.
        if (status == GIMP_PDB_SUCCESS) {
            *valueCount = 2;
            answer[1].type = GIMP_PDB_IMAGE;
            answer[1].data.d_image = image;
        }
    } else if (g_strcmp0(name, SaveProcedure) == 0 && argCount >= 5) {
        status = guard([&] { return runSave(argCount, args); });
    }
    // GIMP takes a string after an error status as the message to show. A cancelled export gets
    // none.
    if (status == GIMP_PDB_EXECUTION_ERROR) {
        *valueCount = 2;
        answer[1].type = GIMP_PDB_STRING;
        answer[1].data.d_string = lastMessage().data();
    }
    answer[0].data.d_status = status;
}

} // namespace

// The two empty entries are the optional init and quit hooks, which this plug-in does not need.
const GimpPlugInInfo PLUG_IN_INFO = {nullptr, nullptr, query, run};

// Expands to the program's main function, which connects to GIMP and calls query or run from
// PLUG_IN_INFO, so that name must stay as it is.
MAIN()
