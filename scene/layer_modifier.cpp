/*
 * Fills colour tables from a linear formula, and copies and deletes modifiers held through a base
 * pointer. Copying and deleting both switch on the record kind fixed at construction, because the
 * type code is a plain writable field and can't vouch for a cast. A caller of copyModifier owns
 * the result and gives it back through destroyModifier.
 */
#include "scene/layer_modifier.h"

#include <cmath>
#include <new>

namespace {

// One channel of the linear colour table.
int linearLevel(int i, double offset, double scale) {
    // Clamping comes before the cast because converting a double outside int's range is undefined.
    // With scale 1.5 and offset 10, entry 100 gives 160.5 and so 160, while entry 200 gives 310.5
    // and so 255.
    const double v = std::trunc(static_cast<double>(i) * scale + offset + 0.5);
    if (v < 0.0) return 0;
    if (v > 255.0) return 255;
    return static_cast<int>(v);
}

template <typename T>
void copyTable(OwnedArray<T>& to, const OwnedArray<T>& from) {
    if (to.count() != from.count()) return;
    for (int i = 0; i < to.count(); ++i) to[i] = from[i];
}

}  // namespace

void LutModifier::buildLinear(double redOffset, double redScale, double greenOffset, double greenScale,
                              double blueOffset, double blueScale) {
    int green[256];
    int blue[256];
    for (int i = 0; i < 256; ++i) {
        lutRed[i] = linearLevel(i, redOffset, redScale) * 65536;
        green[i] = linearLevel(i, greenOffset, greenScale);
        blue[i] = linearLevel(i, blueOffset, blueScale);
    }
    // The index is green * 256 + blue, so entry 4660 (0x1234) joins green[18] and blue[52]. The
    // two small arrays keep the formula to 256 evaluations per channel.
    for (int j = 0; j < greenBlueEntries; ++j) {
        lutGreenBlue[j] = static_cast<std::uint16_t>(green[j / 256] * 256 + blue[j % 256]);
    }
}

LayerModifier* copyModifier(const LayerModifier& from) {
    switch (from.record()) {
        case ModifierRecord::Lut: {
            const auto& src = static_cast<const LutModifier&>(from);
            auto* m = new (std::nothrow) LutModifier;
            // A record whose tables were refused is deleted here, so callers get either a full
            // copy or null.
            if (!m || !m->complete()) {
                delete m;
                return nullptr;
            }
            m->type = src.type;
            copyTable(m->lutRed, src.lutRed);
            copyTable(m->lutGreenBlue, src.lutGreenBlue);
            m->readCanvas = src.readCanvas;
            return m;
        }
        case ModifierRecord::Bit: {
            const auto& src = static_cast<const BitModifier&>(from);
            auto* m = new (std::nothrow) BitModifier(src.type);
            if (!m) return nullptr;
            m->readCanvas = src.readCanvas;
            m->op = src.op;
            m->mask = src.mask;
            m->bits = src.bits;
            return m;
        }
        case ModifierRecord::Block: {
            const auto& src = static_cast<const BlockModifier&>(from);
            auto* m = new (std::nothrow) BlockModifier;
            if (!m || !m->complete()) {
                delete m;
                return nullptr;
            }
            m->type = src.type;
            m->readCanvas = src.readCanvas;
            m->swap = src.swap;
            m->mixMode = src.mixMode;
            m->mixTables.copyFrom(src.mixTables);
            return m;
        }
    }
    return nullptr;
}

// The base destructor is protected and not virtual, so each case casts to the concrete type, whose
// destructor also releases its tables.
void destroyModifier(LayerModifier* modifier) {
    if (!modifier) return;
    switch (modifier->record()) {
        case ModifierRecord::Lut:
            delete static_cast<LutModifier*>(modifier);
            return;
        case ModifierRecord::Bit:
            delete static_cast<BitModifier*>(modifier);
            return;
        case ModifierRecord::Block:
            delete static_cast<BlockModifier*>(modifier);
            return;
    }
}
