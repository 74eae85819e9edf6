// Layer modifiers: small records, each beginning with its type code, that say what a layer does
// at each of its blocks.
//   type 1 BitModifier    in place       bit operation of the read pixel into the canvas
//   type 2 LutModifier    in place       colour table of the read pixel into the canvas
//   type 3 BitModifier    displaced      the same at the displaced block
//   type 4 LutModifier    displaced      the same at the displaced block
//   type 5 BlockModifier  block to block copy, half blend or table mix, optionally exchanging
#pragma once

#include <cstdint>

#include "image/channel_blend.h"
#include "image/owned_array.h"

enum ModifierType : std::int32_t {
    bitInPlace = 1,
    lutInPlace = 2,
    bitDisplaced = 3,
    lutDisplaced = 4,
    blockMove = 5,
};

// Which record a modifier is, fixed at creation (the type code may be changed within a kind).
enum class ModifierRecord : std::uint8_t { Lut, Bit, Block };

struct LayerModifier {
    std::int32_t type;
    ModifierRecord record() const { return record_; }

  protected:
    LayerModifier(std::int32_t t, ModifierRecord r) : type(t), record_(r) {}
    ~LayerModifier() = default;

  private:
    ModifierRecord record_;
};

struct LutModifier : LayerModifier {
    static constexpr int redEntries = 256;
    static constexpr int greenBlueEntries = 65536;
    OwnedArray<std::int32_t> lutRed{redEntries};               // red output already << 16
    OwnedArray<std::uint16_t> lutGreenBlue{greenBlueEntries};  // green output << 8 | blue output
    std::int32_t readCanvas = 0;

    LutModifier() : LayerModifier(lutInPlace, ModifierRecord::Lut) {}
    // Both tables hold their entries (a refused allocation leaves one empty).
    bool complete() const { return lutRed.count() == redEntries && lutGreenBlue.count() == greenBlueEntries; }
    // Every channel: v = trunc(i * scale + offset + 0.5) clamped to 0..255.
    void buildLinear(double redOffset, double redScale, double greenOffset, double greenScale,
                     double blueOffset, double blueScale);
    std::uint32_t apply(std::uint32_t s) const {
        return static_cast<std::uint32_t>(lutRed[static_cast<int>((s >> 16) & 0xFF)]) +
               lutGreenBlue[static_cast<int>(s & 0xFFFF)];
    }
};

struct BitModifier : LayerModifier {
    std::int32_t readCanvas = 0;
    std::int32_t op = 0;  // 0 AND, 1 OR, 2 XOR, 4 AND then OR bits, anything else fill with mask
    std::uint32_t mask = 0;
    std::uint32_t bits = 0;

    explicit BitModifier(std::int32_t t = bitInPlace) : LayerModifier(t, ModifierRecord::Bit) {}
    std::uint32_t apply(std::uint32_t s) const {
        switch (op) {
            case 0:
                return s & mask;
            case 1:
                return s | mask;
            case 2:
                return s ^ mask;
            case 4:
                return (s & mask) | bits;
            default:
                return mask;
        }
    }
};

struct BlockModifier : LayerModifier {
    std::int32_t readCanvas = 0;
    std::int32_t swap = 0;
    std::int32_t mixMode = 0;      // 0 copy, 1 half blend, others table mix
    ChannelScaleTables mixTables;  // take* scale the moved block, keep* the destination

    BlockModifier() : LayerModifier(blockMove, ModifierRecord::Block) { mixTables.buildUniform(1.0, 0.0); }
    bool complete() const { return mixTables.complete(); }
};

// A new record of the same kind with the type, flags, constants and tables copied; null when
// memory runs out.
LayerModifier* copyModifier(const LayerModifier& from);
// Deletes a modifier through its record kind (null is ignored).
void destroyModifier(LayerModifier* modifier);
