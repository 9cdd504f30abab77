#include "strategy/dice_sets.h"

#include "strategy/failure.h"

#include <numeric>

namespace strategy {

namespace {

// Counts packed as six base-6 digits (each count 0..5), below 6^6.
int codeOf(const FaceCounts& faces) {
    int code = 0;
    for (int face = FaceCount - 1; face >= 0; --face) {
        code = code * 6 + faces[static_cast<std::size_t>(face)];
    }
    return code;
}

// Each keep by its code while the sets are built: an open-addressed table
// of 4 kB, over twice as many slots as keeps (an index of every code would
// take 93 kB for as long as the game runs, and a sort would bring its code
// into the browser's module).
class KeepsByCode {
public:
    void add(int code, std::size_t keep) {
        std::size_t at = home(code);
        while (slots_[at] != 0) {
            at = (at + 1) % Slots;
        }
        slots_[at] =
            (static_cast<std::uint32_t>(code) + 1U) << 16U | static_cast<std::uint32_t>(keep);
    }

    std::uint16_t find(int code) const {
        for (std::size_t at = home(code);; at = (at + 1) % Slots) {
            JATSI_EXPECTS(slots_[at] != 0, "every counts vector of at most five dice is a keep");
            if (slots_[at] >> 16U == static_cast<std::uint32_t>(code) + 1U) {
                return static_cast<std::uint16_t>(slots_[at] & 0xFFFFU);
            }
        }
    }

private:
    static constexpr std::size_t Slots = 1024;
    static std::size_t home(int code) {
        return (static_cast<std::uint32_t>(code) * 2654435761U) >> 22U;
    }
    // The code plus one in the high half (0 for an empty slot), the keep in
    // the low half.
    std::array<std::uint32_t, Slots> slots_{};
};

struct Builder {
    DiceSets sets;
    KeepsByCode keeps;

    // Every multiset of `dice` dice, faces ascending in lexicographic order.
    void addAll(int dice, int face, FaceCounts& faces, int& next) {
        if (face == FaceCount - 1) {
            faces[static_cast<std::size_t>(face)] = static_cast<std::uint8_t>(dice);
            const auto k = static_cast<std::size_t>(next++);
            sets.counts[k] = faces;
            keeps.add(codeOf(faces), k);
            return;
        }
        for (int count = dice; count >= 0; --count) {
            faces[static_cast<std::size_t>(face)] = static_cast<std::uint8_t>(count);
            addAll(dice - count, face + 1, faces, next);
        }
    }
};

DiceSets buildDiceSets() {
    Builder builder;
    DiceSets& sets = builder.sets;
    int next = 0;
    for (int dice = 5; dice >= 0; --dice) {
        FaceCounts faces{};
        builder.addAll(dice, 0, faces, next);
    }
    JATSI_EXPECTS(next == KeepCount, "the keeps of five dice are 462");
    for (std::size_t k = 0; k < KeepCount; ++k) {
        const FaceCounts& faces = sets.counts[k];
        sets.size[k] = static_cast<std::uint8_t>(std::accumulate(faces.begin(), faces.end(), 0));
        if (sets.size[k] < 5) {
            for (std::size_t face = 0; face < FaceCount; ++face) {
                FaceCounts more = faces;
                ++more[face];
                sets.withFace[k][face] = builder.keeps.find(codeOf(more));
            }
        }
    }
    for (std::size_t t = 0; t < ThrowCount; ++t) {
        const FaceCounts& faces = sets.counts[t];
        JATSI_EXPECTS(sets.size[t] == 5, "the throws are the keeps of five dice");
        std::size_t position = 0;
        for (std::size_t face = 0; face < FaceCount; ++face) {
            for (int i = 0; i < faces[face]; ++i) {
                sets.dice[t][position++] = static_cast<int>(face) + 1;
            }
        }
        sets.subKeepBegin[t] = static_cast<std::uint16_t>(sets.subKeeps.size());
        // Every counts vector below the throw's, face by face.
        FaceCounts sub{};
        for (;;) {
            sets.subKeeps.push_back(builder.keeps.find(codeOf(sub)));
            std::size_t face = 0;
            while (face < FaceCount && sub[face] == faces[face]) {
                sub[face] = 0;
                ++face;
            }
            if (face == FaceCount) {
                break;
            }
            ++sub[face];
        }
    }
    sets.subKeepBegin[ThrowCount] = static_cast<std::uint16_t>(sets.subKeeps.size());
    return sets;
}

} // namespace

int DiceSets::keepOf(const FaceCounts& faces) const {
    int total = 0;
    for (const std::uint8_t count : faces) {
        total += count;
    }
    JATSI_EXPECTS(total <= 5, "a keep holds at most five dice");
    int keep = EmptyKeep;
    for (std::size_t face = 0; face < FaceCount; ++face) {
        for (int i = 0; i < faces[face]; ++i) {
            keep = withFace[static_cast<std::size_t>(keep)][face];
        }
    }
    return keep;
}

const DiceSets& diceSets() {
    static const DiceSets sets = buildDiceSets();
    return sets;
}

} // namespace strategy
