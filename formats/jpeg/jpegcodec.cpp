#include "formats/jpeg/jpegcodec.h"

#include <QtGlobal>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <jerror.h>
#include <jpeglib.h>

namespace JpegCodec {

namespace {

struct ErrorState {
    jpeg_error_mgr manager; // first member: libjpeg's err pointer is cast back to the state
    std::jmp_buf jump;
    int code;
    // Set once the header is read: from then on the data must not end before the pixels do.
    bool readingPixels;
};

struct ProgressState {
    jpeg_progress_mgr manager; // first member: libjpeg's progress pointer is cast back
    int scansCounted;
    unsigned long long scanBlocks; // the blocks of every scan begun so far
};

// Everything one libjpeg run needs, in one plain struct that the caller's frame holds.
struct Job {
    jpeg_decompress_struct cinfo;
    ErrorState error;
    ProgressState progress;
    const unsigned char* data;
    unsigned long size;
    unsigned char* pixels; // null: read the header only
    long bytesPerLine;
    int width;
    int height;
};

void errorExit(j_common_ptr cinfo)
{
    auto* state = reinterpret_cast<ErrorState*>(cinfo->err);
    state->code = state->manager.msg_code;
    std::longjmp(state->jump, 1);
}

// libjpeg reports a premature end of the pixel data as a warning, where the data ends or where
// a scan runs into a marker, and fills the missing rest of the picture with grey; here either
// ends the run like an error. In the header libjpeg's own course (an inserted end marker) ends
// in an error of its own. Other warnings (extraneous bytes, bad codes in the entropy data)
// leave a usable picture and are only counted.
void emitMessage(j_common_ptr cinfo, int level)
{
    if (level >= 0)
        return;
    const int code = cinfo->err->msg_code;
    if (reinterpret_cast<ErrorState*>(cinfo->err)->readingPixels && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER))
        errorExit(cinfo);
    ++cinfo->err->num_warnings;
}

void outputMessage(j_common_ptr) {}

// Called before each step of reading the scans, the first time for a scan once its header is
// read and before its data. libjpeg has no code for too much work; the invalid-scan-script code
// names the fault closest.
void progressMonitor(j_common_ptr common)
{
    if (!common->is_decompressor)
        return;
    const auto cinfo = reinterpret_cast<j_decompress_ptr>(common);
    auto* state = reinterpret_cast<ProgressState*>(common->progress);
    while (state->scansCounted < cinfo->input_scan_number) {
        ++state->scansCounted;
        for (int i = 0; i < cinfo->comps_in_scan; ++i) {
            const jpeg_component_info* component = cinfo->cur_comp_info[i];
            state->scanBlocks += (unsigned long long)component->width_in_blocks * component->height_in_blocks;
        }
    }
    if (cinfo->input_scan_number > MaxScans || state->scanBlocks > MaxScanBlocks)
        ERREXIT1(common, JERR_BAD_SCAN_SCRIPT, cinfo->input_scan_number);
}

// Adobe writes CMYK with 255 meaning no ink, so each colour is the product of its own value and
// the black value.
void convertInvertedCmyk(const JSAMPLE* cmyk, std::uint32_t* rgb, JDIMENSION width)
{
    for (JDIMENSION x = 0; x < width; ++x, cmyk += 4) {
        const unsigned k = cmyk[3];
        const unsigned r = (cmyk[0] * k + 127) / 255;
        const unsigned g = (cmyk[1] * k + 127) / 255;
        const unsigned b = (cmyk[2] * k + 127) / 255;
        rgb[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
    }
}

// The only function that calls setjmp: it touches nothing but the job and libjpeg's own memory.
int run(Job* job)
{
    j_decompress_ptr cinfo = &job->cinfo;
    cinfo->err = jpeg_std_error(&job->error.manager);
    job->error.manager.error_exit = errorExit;
    job->error.manager.emit_message = emitMessage;
    job->error.manager.output_message = outputMessage;
    job->error.code = 0;
    job->error.readingPixels = false;
    if (setjmp(job->error.jump)) {
        jpeg_destroy_decompress(cinfo);
        return job->error.code;
    }
    jpeg_create_decompress(cinfo);
    job->progress.manager.progress_monitor = progressMonitor;
    cinfo->progress = &job->progress.manager;
    jpeg_mem_src(cinfo, job->data, job->size);
    jpeg_read_header(cinfo, TRUE);
    job->error.readingPixels = true;
    if (!job->pixels) {
        job->width = int(cinfo->image_width);
        job->height = int(cinfo->image_height);
        jpeg_destroy_decompress(cinfo);
        return 0;
    }

    const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    const J_COLOR_SPACE rgb32 = JCS_EXT_BGRA;
#else
    const J_COLOR_SPACE rgb32 = JCS_EXT_ARGB;
#endif
    // The BGRA and ARGB forms let libjpeg-turbo write straight into the image's words, with
    // the fourth byte set to 0xFF.
    cinfo->out_color_space = cmyk ? JCS_CMYK : rgb32;
    jpeg_start_decompress(cinfo);
    if (cinfo->output_width != JDIMENSION(job->width) || cinfo->output_height != JDIMENSION(job->height) ||
        cinfo->output_components != 4)
        ERREXIT(cinfo, JERR_BAD_STATE);

    if (cmyk) {
        JSAMPARRAY row =
            (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, cinfo->output_width * 4, 1);
        while (cinfo->output_scanline < cinfo->output_height) {
            const JDIMENSION y = cinfo->output_scanline;
            jpeg_read_scanlines(cinfo, row, 1);
            convertInvertedCmyk(row[0], reinterpret_cast<std::uint32_t*>(job->pixels + long(y) * job->bytesPerLine),
                                cinfo->output_width);
        }
    } else {
        constexpr JDIMENSION RowsPerCall = 4;
        JSAMPROW rows[RowsPerCall];
        while (cinfo->output_scanline < cinfo->output_height) {
            const JDIMENSION y = cinfo->output_scanline;
            JDIMENSION count = cinfo->output_height - y;
            if (count > RowsPerCall)
                count = RowsPerCall;
            for (JDIMENSION i = 0; i < count; ++i)
                rows[i] = job->pixels + long(y + i) * job->bytesPerLine;
            jpeg_read_scanlines(cinfo, rows, count);
        }
    }
    // All rows are in; what may follow the last scan (trailing markers, a missing EOI) does not
    // change the picture, so the data is not read to its end.
    jpeg_destroy_decompress(cinfo);
    return 0;
}

} // namespace

int readHeader(const unsigned char* data, unsigned long size, Header* header)
{
    Job job;
    std::memset(&job, 0, sizeof job);
    job.data = data;
    job.size = size;
    const int code = run(&job);
    if (code == 0) {
        header->width = job.width;
        header->height = job.height;
    }
    return code;
}

int decode(const unsigned char* data, unsigned long size, unsigned char* pixels, long bytesPerLine, int width,
           int height)
{
    Job job;
    std::memset(&job, 0, sizeof job);
    job.data = data;
    job.size = size;
    job.pixels = pixels;
    job.bytesPerLine = bytesPerLine;
    job.width = width;
    job.height = height;
    return run(&job);
}

} // namespace JpegCodec
