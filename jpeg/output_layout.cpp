#include "jpeg/output_layout.h"

namespace {

void formGrey(const std::uint8_t* samples, int mcus, int r, std::uint8_t* row) {
    for (int m = 0; m < mcus; ++m) {
        const std::uint8_t* y = samples + m * 64 + r * 8;
        for (int j = 0; j < 8; ++j) {
            row[m * 8 + j] = y[j];
        }
    }
}

void form444(const ColourTables& t, const std::uint8_t* samples, int mcus, int r, std::uint8_t* row) {
    for (int m = 0; m < mcus; ++m) {
        const std::uint8_t* mcu = samples + m * 3 * 64;
        const std::uint8_t* y = mcu + r * 8;
        const std::uint8_t* cb = mcu + 64 + r * 8;
        const std::uint8_t* cr = mcu + 128 + r * 8;
        std::uint8_t* out = row + m * 8 * 4;
        for (int j = 0; j < 8; ++j) {
            convertYCbCrPixel(t, y[j], cb[j], cr[j], out + j * 4);
        }
    }
}

void form422(const ColourTables& t, const std::uint8_t* samples, int mcus, int r, std::uint8_t* row) {
    for (int m = 0; m < mcus; ++m) {
        const std::uint8_t* mcu = samples + m * 4 * 64;
        const std::uint8_t* cb = mcu + 128 + r * 8;
        const std::uint8_t* cr = mcu + 192 + r * 8;
        std::uint8_t* out = row + m * 16 * 4;
        for (int half = 0; half < 2; ++half) {
            const std::uint8_t* y = mcu + half * 64 + r * 8;
            for (int j = 0; j < 8; ++j) {
                const int k = half * 4 + j / 2;
                convertYCbCrPixel(t, y[j], cb[k], cr[k], out + (half * 8 + j) * 4);
            }
        }
    }
}

void form440(const ColourTables& t, const std::uint8_t* samples, int mcus, int r, std::uint8_t* row1, std::uint8_t* row2) {
    const int lumaBlock = r < 8 ? 0 : 1;
    const int lumaRow = r & 7;
    for (int m = 0; m < mcus; ++m) {
        const std::uint8_t* mcu = samples + m * 4 * 64;
        const std::uint8_t* y0 = mcu + lumaBlock * 64 + lumaRow * 8;
        const std::uint8_t* y1 = y0 + 8;
        const std::uint8_t* cb = mcu + 128 + (r / 2) * 8;
        const std::uint8_t* cr = mcu + 192 + (r / 2) * 8;
        std::uint8_t* out1 = row1 + m * 8 * 4;
        std::uint8_t* out2 = row2 + m * 8 * 4;
        for (int j = 0; j < 8; ++j) {
            convertYCbCrPixel(t, y0[j], cb[j], cr[j], out1 + j * 4);
            convertYCbCrPixel(t, y1[j], cb[j], cr[j], out2 + j * 4);
        }
    }
}

void form420(const ColourTables& t, const std::uint8_t* samples, int mcus, int r, std::uint8_t* row1, std::uint8_t* row2) {
    const int lumaPair = r < 8 ? 0 : 2;
    const int lumaRow = r & 7;
    for (int m = 0; m < mcus; ++m) {
        const std::uint8_t* mcu = samples + m * 6 * 64;
        const std::uint8_t* cb = mcu + 256 + (r / 2) * 8;
        const std::uint8_t* cr = mcu + 320 + (r / 2) * 8;
        std::uint8_t* out1 = row1 + m * 16 * 4;
        std::uint8_t* out2 = row2 + m * 16 * 4;
        for (int half = 0; half < 2; ++half) {
            const std::uint8_t* y0 = mcu + (lumaPair + half) * 64 + lumaRow * 8;
            const std::uint8_t* y1 = y0 + 8;
            for (int k = 0; k < 4; ++k) {
                const int cb1 = cb[half * 4 + k];
                const int cr1 = cr[half * 4 + k];
                const int px = (half * 8 + 2 * k) * 4;
                convertYCbCrPixel(t, y0[2 * k], cb1, cr1, out1 + px);
                convertYCbCrPixel(t, y0[2 * k + 1], cb1, cr1, out1 + px + 4);
                convertYCbCrPixel(t, y1[2 * k], cb1, cr1, out2 + px);
                convertYCbCrPixel(t, y1[2 * k + 1], cb1, cr1, out2 + px + 4);
            }
        }
    }
}

}  // namespace

bool chooseOutputLayout(int componentCount, const std::int32_t* hSamp, const std::int32_t* vSamp, OutputLayout& out) {
    if (componentCount == 1) {
        out = {0, 8, 8, 1, 1};
        return true;
    }
    if (hSamp[1] != 1 || vSamp[1] != 1 || hSamp[2] != 1 || vSamp[2] != 1) {
        return false;
    }
    const int h = hSamp[0];
    const int v = vSamp[0];
    if (h == 1 && v == 1) {
        out = {1, 8, 8, 3, 4};
    } else if (h == 2 && v == 1) {
        out = {2, 16, 8, 4, 4};
    } else if (h == 1 && v == 2) {
        out = {3, 8, 16, 4, 4};
    } else if (h == 2 && v == 2) {
        out = {4, 16, 16, 6, 4};
    } else {
        return false;
    }
    return true;
}

int layoutBlockComponent(int layout, int block) {
    static constexpr int lumaBlocks[5] = {1, 1, 2, 2, 4};
    const int luma = lumaBlocks[layout];
    return block < luma ? 0 : block - luma + 1;
}

void formRows(const OutputLayout& layout, const ColourTables& colour, const std::uint8_t* samples, int mcusPerRow,
              int r, std::uint8_t* row1, std::uint8_t* row2) {
    switch (layout.layout) {
    case 0:
        formGrey(samples, mcusPerRow, r, row1);
        break;
    case 1:
        form444(colour, samples, mcusPerRow, r, row1);
        break;
    case 2:
        form422(colour, samples, mcusPerRow, r, row1);
        break;
    case 3:
        form440(colour, samples, mcusPerRow, r, row1, row2);
        break;
    default:
        form420(colour, samples, mcusPerRow, r, row1, row2);
        break;
    }
}
