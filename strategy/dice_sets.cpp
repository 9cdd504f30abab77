#include "strategy/dice_sets.h"

#include "strategy/failure.h"

#include <algorithm>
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

struct Builder {
    DiceSets sets;
    // Each keep's code (high half) and number (low half), in the order of
    // the codes once every keep is added: a few kB, while the build lasts.
    std::array<std::uint32_t, KeepCount> byCode{};

    void sortCodes() { std::sort(byCode.begin(), byCode.end()); }

    // The keep with these counts, from the sorted codes.
    std::uint16_t keepByCode(int code) const {
        const auto key = static_cast<std::uint32_t>(code) << 16U;
        const auto found = std::lower_bound(byCode.begin(), byCode.end(), key);
        JATSI_EXPECTS(found != byCode.end() && (*found >> 16U) == static_cast<std::uint32_t>(code),
                      "every counts vector of at most five dice is a keep");
        return static_cast<std::uint16_t>(*found & 0xFFFFU);
    }

    // Every multiset of `dice` dice, faces ascending in lexicographic order.
    void addAll(int dice, int face, FaceCounts& faces, int& next) {
        if (face == FaceCount - 1) {
            faces[static_cast<std::size_t>(face)] = static_cast<std::uint8_t>(dice);
            const auto k = static_cast<std::size_t>(next++);
            sets.counts[k] = faces;
            byCode[k] =
                static_cast<std::uint32_t>(codeOf(faces)) << 16U | static_cast<std::uint32_t>(k);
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
    builder.sortCodes();
    for (std::size_t k = 0; k < KeepCount; ++k) {
        const FaceCounts& faces = sets.counts[k];
        sets.size[k] = static_cast<std::uint8_t>(std::accumulate(faces.begin(), faces.end(), 0));
        if (sets.size[k] < 5) {
            for (std::size_t face = 0; face < FaceCount; ++face) {
                FaceCounts more = faces;
                ++more[face];
                sets.withFace[k][face] = builder.keepByCode(codeOf(more));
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
            sets.subKeeps.push_back(builder.keepByCode(codeOf(sub)));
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
