#include "formats/jpeg/jpegdecoder.h"

#include <bit>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <jerror.h>
#include <jpeglib.h>

namespace JpegDecoder {

namespace {

// Everything one libjpeg run needs, in one plain struct that the caller's frame holds; libjpeg's
// callbacks reach it through client_data.
struct Job {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr errorManager;
    jpeg_progress_mgr progressManager;
    std::jmp_buf jump;
    int code;
    // Set once the header is read: from then on the scans are judged for missing data.
    bool readingPixels;
    // The scans begun so far: their number, their blocks together, and one bit per component
    // (by component index) whose base scan has begun, the scan that codes every block's DC
    // coefficient from nothing (any scan of a sequential file).
    int scansNoted;
    unsigned long long scanBlocks;
    unsigned baseScanComponents;
    // The source ran out (JWRN_JPEG_EOF); libjpeg then reads an end marker of its own.
    bool dataEnded;
    // libjpeg's warning that an AC scan came before any DC scan of its component, or 0.
    int dcMissingCode;
    const unsigned char* data;
    unsigned long size;
    char* words; // null, or WordsBytes for the words of a failure
    unsigned char* pixels; // null: read the header only
    long bytesPerLine;
    int width;
    int height;
};

Job* jobOf(j_common_ptr cinfo)
{
    return static_cast<Job*>(cinfo->client_data);
}

[[noreturn]] void fail(Job* job, int code)
{
    job->code = code;
    if (job->words) {
        // The code a run ends on may be another than the last message's (a warning's, for data
        // that is missing): the words are those of the code it ends on.
        job->cinfo.err->msg_code = code;
        (*job->cinfo.err->format_message)(reinterpret_cast<j_common_ptr>(&job->cinfo), job->words);
    }
    std::longjmp(job->jump, 1);
}

void errorExit(j_common_ptr cinfo)
{
    fail(jobOf(cinfo), cinfo->err->msg_code);
}

bool isBaseScan(j_decompress_ptr cinfo)
{
    return !cinfo->progressive_mode || (cinfo->Ss == 0 && cinfo->Ah == 0);
}

// Takes in the scans begun since the last call, before their data is read.
void noteScans(Job* job)
{
    j_decompress_ptr cinfo = &job->cinfo;
    while (job->scansNoted < cinfo->input_scan_number) {
        ++job->scansNoted;
        for (int i = 0; i < cinfo->comps_in_scan; ++i) {
            const jpeg_component_info* component = cinfo->cur_comp_info[i];
            job->scanBlocks += (unsigned long long)component->width_in_blocks * component->height_in_blocks;
            if (isBaseScan(cinfo))
                job->baseScanComponents |= 1u << component->component_index;
        }
    }
}

// Whether the warning says that the entropy decoder of the current scan filled blocks with
// zeros because their data is not in the file. A Huffman decoder says so itself when it needs
// bits past the end of the scan's data (JWRN_HIT_MARKER: the data ran into a marker, or into
// the end marker libjpeg reads after the source ran out). An arithmetic decoder reads zeros
// past the data without a word, and also reads a byte or two ahead at the end of a complete
// scan, so there only the source running out before the scan's last row counts.
bool blocksFilledIn(j_decompress_ptr cinfo, int code)
{
    if (code == JWRN_HIT_MARKER)
        return true;
    return cinfo->arith_code && code == JWRN_JPEG_EOF && cinfo->input_iMCU_row + 1 < cinfo->total_iMCU_rows;
}

// libjpeg reports data missing from the scans with warnings only and gives the blocks it lacks
// zero coefficients. Where a base scan lost blocks, they have no value of their own (grey, or
// no colour of their own in a chroma component): part of the picture has no data in the file,
// and the run ends with the warning's code, or with the source's end where that caused it.
// Blocks that only a later scan of a progressive file lost keep what the earlier scans gave
// them, a complete, coarser picture; that and every other warning (bytes before a marker, bad
// codes in the entropy data) lets the run go on.
void emitMessage(j_common_ptr common, int level)
{
    if (level >= 0)
        return;
    ++common->err->num_warnings;
    Job* job = jobOf(common);
    if (!job->readingPixels)
        return;
    const auto cinfo = reinterpret_cast<j_decompress_ptr>(common);
    const int code = common->err->msg_code;
    noteScans(job);
    if (code == JWRN_JPEG_EOF)
        job->dataEnded = true;
    if (code == JWRN_BOGUS_PROGRESSION && common->err->msg_parm.i[1] == 0 && cinfo->Ss > 0 && job->dcMissingCode == 0)
        job->dcMissingCode = code;
    if (blocksFilledIn(cinfo, code) && isBaseScan(cinfo))
        fail(job, job->dataEnded ? JWRN_JPEG_EOF : code);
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
    Job* job = jobOf(common);
    noteScans(job);
    if (cinfo->input_scan_number > MaxScans || job->scanBlocks > MaxScanBlocks)
        ERREXIT1(common, JERR_BAD_SCAN_SCRIPT, cinfo->input_scan_number);
}

// After the scans of a file of several scans are read (jpeg_start_decompress reads them all;
// a file of one scan has every component in it): a component without a base scan has no data
// of its own, whether the file ended before it (libjpeg says nothing when an end marker comes
// early) or its AC scans came without one (libjpeg fills in a DC of 0).
void requireBaseScans(Job* job)
{
    noteScans(job);
    const unsigned allComponents = (1u << job->cinfo.num_components) - 1;
    if ((job->baseScanComponents & allComponents) != allComponents)
        fail(job, job->dcMissingCode != 0 && !job->dataEnded ? job->dcMissingCode : JWRN_JPEG_EOF);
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
    cinfo->err = jpeg_std_error(&job->errorManager);
    job->errorManager.error_exit = errorExit;
    job->errorManager.emit_message = emitMessage;
    job->errorManager.output_message = outputMessage;
    cinfo->client_data = job;
    if (setjmp(job->jump)) {
        jpeg_destroy_decompress(cinfo);
        return job->code;
    }
    jpeg_create_decompress(cinfo);
    job->progressManager.progress_monitor = progressMonitor;
    cinfo->progress = &job->progressManager;
    jpeg_mem_src(cinfo, job->data, job->size);
    jpeg_read_header(cinfo, TRUE);
    if (!job->pixels) {
        job->width = int(cinfo->image_width);
        job->height = int(cinfo->image_height);
        jpeg_destroy_decompress(cinfo);
        return 0;
    }
    job->readingPixels = true;

    const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    const J_COLOR_SPACE rgb32 = std::endian::native == std::endian::little ? JCS_EXT_BGRA : JCS_EXT_ARGB;
    // The BGRA and ARGB forms let libjpeg-turbo write straight into the image's words, with
    // the fourth byte set to 0xFF.
    cinfo->out_color_space = cmyk ? JCS_CMYK : rgb32;
    jpeg_start_decompress(cinfo);
    requireBaseScans(job);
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

int readHeader(const unsigned char* data, unsigned long size, Header* header, char* words)
{
    Job job;
    std::memset(&job, 0, sizeof job);
    job.data = data;
    job.size = size;
    job.words = words;
    const int code = run(&job);
    if (code == 0) {
        header->width = job.width;
        header->height = job.height;
    }
    return code;
}

int decode(const unsigned char* data, unsigned long size, unsigned char* pixels, long bytesPerLine, int width,
           int height, char* words)
{
    Job job;
    std::memset(&job, 0, sizeof job);
    job.data = data;
    job.size = size;
    job.words = words;
    job.pixels = pixels;
    job.bytesPerLine = bytesPerLine;
    job.width = width;
    job.height = height;
    return run(&job);
}

} // namespace JpegDecoder
