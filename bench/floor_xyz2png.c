/* The floor of a command-line XYZ to PNG conversion: a bare C program, zlib and libpng and
 * nothing else, that converts each XYZ file named into an indexed PNG file, one after another
 * in one process:
 *     floor_xyz2png INPUT.xyz OUTPUT.png [INPUT OUTPUT ...]
 * compare_tools.py starts it beside our programs. Exit status 1 at the first file it cannot
 * convert. */
#include <png.h>
#include <zlib.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int convert(const char* input, const char* output)
{
    FILE* in = fopen(input, "rb");
    if (!in)
        return 0;
    fseek(in, 0, SEEK_END);
    const long size = ftell(in);
    fseek(in, 0, SEEK_SET);
    unsigned char* file = malloc((size_t)size);
    const int read = file && fread(file, 1, (size_t)size, in) == (size_t)size;
    fclose(in);
    if (!read || size < 8 || memcmp(file, "XYZ1", 4) != 0) {
        free(file);
        return 0;
    }
    const unsigned width = file[4] | file[5] << 8, height = file[6] | file[7] << 8;
    uLongf bodySize = 768 + (uLongf)width * height;
    unsigned char* body = malloc(bodySize);
    const int inflated = body && uncompress(body, &bodySize, file + 8, (uLong)(size - 8)) == Z_OK
                         && bodySize == 768 + (uLongf)width * height;
    free(file);
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = 256;
    const int written = inflated && png_image_write_to_file(&image, output, 0, body + 768, 0, body) != 0;
    free(body);
    return written;
}

int main(int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!convert(argv[i], argv[i + 1])) {
            fprintf(stderr, "floor_xyz2png: cannot convert %s\n", argv[i]);
            return 1;
        }
    }
    return 0;
}
