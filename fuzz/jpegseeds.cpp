// Writes small, valid JPEG files of the kinds the JPEG reader meets (baseline and progressive,
// grey, colour and CMYK, several samplings, restart markers, arithmetic coding) into a folder,
// as seeds for the fuzz target. Usage: fuzz_jpeg_seeds FOLDER

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

// One row describes one output file: write() takes its settings and pixels() its dimensions and
// channel count.
struct Variant {
    const char* name;
    int width;
    int height;
    int components; // 1 grey, 3 colour, 4 CMYK
    // With 2 x 2 here and 1 x 1 for the others, chroma is halved both ways and an MCU covers 16 x
    // 16 pixels.
    int hSampling;  // of the first component; the others use 1 x 1
    int vSampling;
    bool progressive;
    bool arithmetic;
    bool optimize;
    int restartRows; // restart interval in MCU rows, 0 for none
    int quality;
};

// Each name becomes a file name, so it must stay unique or a later row overwrites an earlier file.
const Variant Variants[] = {
    {"baseline-420", 32, 24, 3, 2, 2, false, false, false, 0, 75},
    {"baseline-444-odd-size", 17, 13, 3, 1, 1, false, false, false, 0, 90},
    {"baseline-422-restart", 40, 16, 3, 2, 1, false, false, true, 1, 50},
    {"baseline-grey", 23, 9, 1, 1, 1, false, false, false, 0, 75},
    {"baseline-cmyk", 16, 16, 4, 1, 1, false, false, false, 0, 75},
    {"progressive-420", 32, 24, 3, 2, 2, true, false, false, 0, 75},
    {"progressive-grey-odd-size", 19, 11, 1, 1, 1, true, false, false, 0, 60},
    {"progressive-444-restart", 24, 24, 3, 1, 1, true, false, false, 1, 85},
    {"arithmetic-420", 32, 16, 3, 2, 2, false, true, false, 0, 75},
    {"arithmetic-progressive", 16, 16, 3, 1, 1, true, true, false, 0, 75},
};

// Installed as libjpeg's error_exit, which must not return to the library; ending the process
// meets that.
[[noreturn]] void fail(j_common_ptr cinfo)
{
    char message[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, message);
    std::fprintf(stderr, "fuzz_jpeg_seeds: %s\n", message);
    std::exit(1);
}

// A pattern with edges and gradients in every channel, so that each block has AC energy.
std::vector<JSAMPLE> pixels(const Variant& v)
{
    std::vector<JSAMPLE> out;
    out.reserve(std::size_t(v.width) * v.height * v.components);
    for (int y = 0; y < v.height; ++y) {
        for (int x = 0; x < v.width; ++x) {
            for (int c = 0; c < v.components; ++c) {
                // Every 4 x 4 cell flips 0xA0 against its neighbours. For c = 0, y = 0: x = 3
                // gives 21, while x = 4 gives 28 ^ 0xA0 = 188.
                const int value = ((x * (7 + 5 * c) + y * (3 + 11 * c)) ^ ((x / 4 + y / 4 + c) % 2 ? 0xA0 : 0)) & 0xFF;
                out.push_back(JSAMPLE(value));
            }
        }
    }
    return out;
}

void write(const Variant& v, const std::string& folder)
{
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    // The error handler is set before jpeg_create_compress, which can itself report an error.
    cinfo.err = jpeg_std_error(&err);
    err.error_exit = fail;
    jpeg_create_compress(&cinfo);

    const std::string path = folder + "/" + v.name + ".jpg";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::perror(path.c_str());
        std::exit(1);
    }
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = JDIMENSION(v.width);
    cinfo.image_height = JDIMENSION(v.height);
    cinfo.input_components = v.components;
    cinfo.in_color_space = v.components == 1 ? JCS_GRAYSCALE : v.components == 4 ? JCS_CMYK : JCS_RGB;
    // Derives the file's colour space and components from in_color_space, and resets the coding
    // parameters, so every setting below must follow it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, v.quality, TRUE);
    cinfo.comp_info[0].h_samp_factor = v.hSampling;
    cinfo.comp_info[0].v_samp_factor = v.vSampling;
    for (int c = 1; c < cinfo.num_components; ++c)
        cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
    cinfo.arith_code = v.arithmetic ? TRUE : FALSE;
    cinfo.optimize_coding = v.optimize ? TRUE : FALSE;
    // libjpeg turns rows into an MCU count: a 40-pixel width at 2 x 1 sampling has 3 MCUs per row,
    // so 1 gives an interval of 3.
    cinfo.restart_in_rows = v.restartRows;
    if (v.progressive)
        jpeg_simple_progression(&cinfo);

    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> data = pixels(v);
    // jpeg_write_scanlines advances next_scanline, which both ends the loop and selects the next
    // unpadded row.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = data.data() + std::size_t(cinfo.next_scanline) * v.width * v.components;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    // Flushes the remaining data through the stdio destination, so it must precede fclose; libjpeg
    // leaves closing the file to its caller.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(file);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_jpeg_seeds FOLDER\n");
        return 2;
    }
    // The folder must already exist; the first failure exits with 1, leaving later variants
    // unwritten.
    for (const Variant& v : Variants)
        write(v, argv[1]);
    return 0;
}
