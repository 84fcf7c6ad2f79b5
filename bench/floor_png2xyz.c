/* The floor of a command-line PNG to XYZ conversion: a bare C program, libpng and zlib and
 * nothing else, that converts each PNG file named (one of at most 256 colours) into an XYZ file
 * at zlib's level 9, one after another in one process:
 *     floor_png2xyz INPUT.png OUTPUT.xyz [INPUT OUTPUT ...]
 * compare_tools.py starts it beside our programs. Exit status 1 at the first file it cannot
 * convert. */
#include <png.h>
#include <zlib.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int convert(const char* input, const char* output)
{
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, input))
        return 0;
    image.format = PNG_FORMAT_RGB_COLORMAP;
    const size_t pixels = (size_t)image.width * image.height;
    unsigned char* body = calloc(768 + pixels, 1);
    if (!body || !png_image_finish_read(&image, NULL, body + 768, 0, body)) {
        free(body);
        png_image_free(&image);
        return 0;
    }
    uLongf size = compressBound((uLong)(768 + pixels));
    unsigned char* file = malloc(8 + size);
    int written = 0;
    if (file && compress2(file + 8, &size, body, (uLong)(768 + pixels), 9) == Z_OK) {
        memcpy(file, "XYZ1", 4);
        file[4] = (unsigned char)image.width;
        file[5] = (unsigned char)(image.width >> 8);
        file[6] = (unsigned char)image.height;
        file[7] = (unsigned char)(image.height >> 8);
        FILE* out = fopen(output, "wb");
        written = out && fwrite(file, 1, 8 + size, out) == 8 + size;
        if (out)
            written = fclose(out) == 0 && written;
    }
    free(file);
    free(body);
    return written;
}

int main(int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!convert(argv[i], argv[i + 1])) {
            fprintf(stderr, "floor_png2xyz: cannot convert %s\n", argv[i]);
            return 1;
        }
    }
    return 0;
}
