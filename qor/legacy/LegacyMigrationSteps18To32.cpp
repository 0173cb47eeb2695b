// Steps 18 to 32: layout 787 of builds 137-5999 to the current layout of 1090 bytes.

#include <array>

#include "qor/legacy/LegacyMigrationTables.h"

namespace {

using namespace legacy_rows;

// A one-byte strategy is read unsigned, so it is never negative, and values of 32 and more count
// as unknown. The offset refers to the old image of a step. It changes from 88 to 40 after step
// 19, because that step copies old bytes 88-92 to 40-44 and step 20 reads what step 19 wrote.
constexpr LegacyStrategyField BYTE_AT(uint16_t offset) { return {offset, 1}; }

// 787 -> 723: nine doubles of the head become floats, the sections move 36
// bytes to the front.
constexpr Row kStep18[] = {
    copy(ALL, 0, 297, 0, 297),         narrow(ALL, 302, 305, 302),          narrow(ALL, 306, 309, 310),
    narrow(ALL, 310, 313, 318),        narrow(ALL, 314, 317, 326),          narrow(ALL, 318, 321, 334),
    copy(ALL, 322, 333, 342, 353),     narrow(ALL, 334, 337, 354),          narrow(ALL, 338, 341, 362),
    narrow(ALL, 342, 345, 370),        narrow(ALL, 346, 349, 378),          copy(ALL, 350, 353, 386, 389),
    copy(ALL, 358, 381, 394, 417),     copy(R(0, 2), 382, 418, 418, 454),   copy(S({0}), 447, 482, 463, 498),
    copy(S({0}), 483, 498, 507, 522),  copy(S({0}), 527, 586, 539, 598),    copy(S({1}), 419, 482, 463, 526),
    copy(S({1}), 483, 498, 535, 550),  copy(S({1}), 499, 582, 563, 646),    copy(S({2}), 419, 494, 463, 538),
    copy(S({2}), 495, 554, 547, 606),  copy(S({3, 5}), 382, 446, 418, 482), copy(S({3}), 447, 522, 499, 574),
    copy(S({4}), 382, 430, 418, 466),  copy(S({4}), 431, 466, 475, 510),    copy(S({4}), 467, 526, 567, 626),
    copy(S({5}), 447, 514, 543, 610),  copy(S({6}), 382, 502, 418, 538),    copy(S({6}), 503, 562, 567, 626),
    copy(S({7}), 382, 546, 418, 582),  copy(S({8}), 382, 421, 418, 457),    copy(S({8}), 430, 437, 474, 481),
    copy(S({8}), 438, 445, 490, 497),  copy(S({8}), 462, 469, 498, 505),    copy(S({8}), 470, 485, 578, 593),
    copy(S({8}), 486, 541, 506, 561),  copy(S({8}), 542, 549, 594, 601),    copy(S({9}), 382, 489, 418, 525),
    copy(S({11}), 382, 505, 418, 541), f64(S({11}), 506, 513, 10),          f64(S({11}), 522, 529, 1),
    f64(S({11}), 530, 537, 1),         f64(S({11}), 538, 545, 1),           copy(ALL, 715, 722, 779, 786),
};

// 723 -> 935: the strategy moves to the byte at 40, the geometry settings take
// 61-124 (their text at 69-100 empty), floats become doubles again. The old
// linking direction (326-329) goes to 478-481 as well as into the blocks, so
// that step 20, which takes every block's direction from 478, keeps it.
constexpr Row kStep19[] = {
    i32ByStrategy(574, 577, S({0, 12}), 2, 1),
    i32ByStrategy(506, 509, S({22}), 3, 1),
    copy(ALL, 0, 39, 0, 39),
    copy(ALL, 40, 44, 88, 92),
    copy(ALL, 45, 52, 80, 87),
    widen(ALL, 53, 60, 350),
    copy(ALL, 101, 104, 93, 96),
    copy(ALL, 109, 116, 97, 104),
    widen(ALL, 133, 140, 358),
    widen(ALL, 141, 148, 362),
    widen(ALL, 149, 156, 366),
    widen(ALL, 157, 164, 370),
    copy(ALL, 165, 168, 40, 43),
    copy(ALL, 173, 208, 44, 79),
    f64(ALL, 229, 236, 0.5, 0.02),
    copy(ALL, 245, 248, 165, 168),
    copy(ALL, 249, 296, 109, 156),
    copy(ALL, 297, 425, 169, 297),
    copy(ALL, 430, 437, 302, 309),
    f32(ALL, 438, 441, 2, 0.08),
    f32(ALL, 442, 445, 2, 0.08),
    f32(ALL, 446, 449, 90),
    f32(ALL, 450, 453, 90),
    f32(ALL, 454, 457, 2, 0.08),
    f32(ALL, 458, 461, 2, 0.08),
    copy(ALL, 462, 477, 310, 325),
    copy(ALL, 478, 481, 326, 329),
    copy(ALL, 482, 497, 330, 345),
    copy(ALL, 498, 501, 338, 341),
    copy(R(0, 2), 586, 622, 382, 418),
    copy(S({0}), 631, 682, 447, 498),
    copy(S({0}), 699, 886, 527, 714),
    copy(S({0}), 887, 890, 326, 329),
    f64(S({0}), 892, 899, 1, 0.04),
    f64(S({0}), 900, 907, 1.8, 0.072),
    copy(S({1}), 506, 509, 571, 574),
    copy(S({1}), 510, 525, 555, 570),
    copy(S({1}), 526, 533, 575, 582),
    f64(S({1, 2, 8}), 534, 541, 10, 0.4),
    copy(S({1}), 631, 922, 419, 710),
    copy(S({1}), 923, 926, 326, 329),
    copy(S({2}), 506, 509, 487, 490),
    widen(S({2}), 510, 517, 479),
    widen(S({2}), 518, 525, 483),
    widen(S({2}), 526, 533, 491),
    copy(S({2}), 631, 690, 419, 478),
    copy(S({2}), 707, 894, 495, 682),
    copy(S({2, 6}), 895, 898, 326, 329),
    copy(S({3}), 586, 854, 382, 650),
    copy(S({3}), 855, 858, 326, 329),
    copy(S({4}), 586, 858, 382, 654),
    copy(S({4}), 859, 862, 326, 329),
    copy(S({5}), 586, 846, 382, 642),
    copy(S({5}), 847, 850, 326, 329),
    copy(S({6}), 586, 894, 382, 690),
    copy(S({7}), 586, 878, 382, 674),
    copy(S({7}), 879, 882, 326, 329),
    copy(S({8}), 510, 525, 470, 485),
    copy(S({8}), 526, 533, 542, 549),
    copy(S({8}), 586, 625, 382, 421),
    copy(S({8}), 634, 641, 430, 437),
    copy(S({8}), 650, 657, 438, 445),
    copy(S({8}), 658, 665, 462, 469),
    copy(S({8}), 666, 721, 486, 541),
    copy(S({8}), 738, 753, 470, 485),
    copy(S({8}), 754, 761, 542, 549),
    copy(S({8}), 766, 769, 326, 329),
    copy(S({8}), 770, 897, 550, 677),
    copy(S({9}), 586, 693, 382, 489),
    copy(S({9}), 694, 697, 326, 329),
    copy(S({11}), 586, 753, 382, 549),
    copy(S({11}), 754, 757, 326, 329),
    f64(ALL, 578, 585, 3),
    copy(ALL, 927, 934, 715, 722),
};

// 935 -> 943: a double 0.25 / 0.01 at 245; every block takes the linking
// direction at 478. The geometry settings' text bytes are carried as they are.
constexpr Row kStep20[] = {
    copy(ALL, 0, 64, 0, 64),           copy(ALL, 69, 100, 69, 100),      copy(ALL, 101, 106, 101, 106),
    copy(ALL, 109, 117, 109, 117),     copy(ALL, 125, 129, 125, 129),    copy(ALL, 133, 171, 133, 171),
    copy(ALL, 173, 208, 173, 208),     copy(ALL, 213, 224, 213, 224),    copy(ALL, 229, 242, 229, 242),
    f64(ALL, 245, 252, 0.25, 0.01),    copy(ALL, 253, 593, 245, 585),    copy(R(0, 2), 594, 630, 586, 622),
    copy(S({0}), 639, 690, 631, 682),  copy(S({0}), 707, 894, 699, 886), copy(S({0}), 895, 898, 478, 481),
    copy(S({0}), 899, 915, 891, 907),  copy(S({1}), 639, 930, 631, 922), copy(S({1}), 931, 934, 478, 481),
    copy(S({2}), 639, 698, 631, 690),  copy(S({2}), 715, 902, 707, 894), copy(S({2, 6}), 903, 906, 478, 481),
    copy(S({3}), 594, 862, 586, 854),  copy(S({3}), 863, 866, 478, 481), copy(S({4}), 594, 866, 586, 858),
    copy(S({4}), 867, 870, 478, 481),  copy(S({5}), 594, 854, 586, 846), copy(S({5}), 855, 858, 478, 481),
    copy(S({6}), 594, 902, 586, 894),  copy(S({7}), 594, 886, 586, 878), copy(S({7}), 887, 890, 478, 481),
    copy(S({8}), 594, 633, 586, 625),  copy(S({8}), 642, 649, 634, 641), copy(S({8}), 658, 729, 650, 721),
    copy(S({8}), 746, 769, 738, 761),  copy(S({8}), 774, 777, 478, 481), copy(S({8}), 778, 905, 770, 897),
    copy(S({9}), 594, 701, 586, 693),  copy(S({9}), 702, 705, 478, 481), copy(S({11}), 594, 761, 586, 753),
    copy(S({11}), 762, 765, 478, 481), copy(ALL, 935, 942, 927, 934),
};

// 943 -> 951: 6, 7, 9 and 11 are no longer known; swarf is new.
constexpr Row kStep21[] = {
    copy(ALL, 0, 224, 0, 224),        copy(ALL, 229, 242, 229, 242),    copy(ALL, 245, 252, 245, 252),
    copy(ALL, 261, 601, 253, 593),    copy(S({0}), 602, 923, 594, 915), copy(S({1}), 602, 942, 594, 934),
    copy(S({2}), 602, 914, 594, 906), copy(S({3}), 602, 874, 594, 866), copy(S({4}), 602, 878, 594, 870),
    copy(S({5}), 602, 866, 594, 858), copy(S({8}), 602, 913, 594, 905), copy(S({12}), 602, 701, 594, 693),
    copy(ALL, 943, 950, 935, 942),
};

// 951 -> 967: a double 60 and a length 20 mm inserted at 261.
constexpr Row kStep22[] = {
    copy(ALL, 0, 224, 0, 224),        copy(ALL, 229, 242, 229, 242),     copy(ALL, 245, 260, 245, 260),
    f64(ALL, 261, 268, 60),           f64(ALL, 269, 276, 20, 0.8),       copy(ALL, 277, 617, 261, 601),
    copy(S({0}), 618, 939, 602, 923), copy(S({1}), 618, 958, 602, 942),  copy(S({2}), 618, 930, 602, 914),
    copy(S({3}), 618, 890, 602, 874), copy(S({4}), 618, 894, 602, 878),  copy(S({5}), 618, 882, 602, 866),
    copy(S({8}), 618, 929, 602, 913), copy(S({12}), 618, 717, 602, 701), copy(ALL, 959, 966, 943, 950),
};

// Steps 23 to 26 between the layouts of 967 bytes: 261 and 269 are set again
// whatever the old image holds; only the pencil rows differ.
constexpr Row kCommon967[] = {
    copy(ALL, 0, 224, 0, 224),         copy(ALL, 229, 242, 229, 242),
    copy(ALL, 245, 260, 245, 260),     f64(ALL, 261, 268, 60),
    f64(ALL, 269, 276, 20, 0.8),       copy(ALL, 277, 617, 277, 617),
    copy(S({0}), 618, 939, 618, 939),  copy(S({1}), 618, 958, 618, 958),
    copy(S({2}), 618, 930, 618, 930),  copy(S({3}), 618, 890, 618, 890),
    copy(S({5}), 618, 882, 618, 882),  copy(S({8}), 618, 929, 618, 929),
    copy(S({12}), 618, 717, 618, 717), copy(ALL, 959, 966, 959, 966),
};

// Joins the 14 common rows with the pencil rows of one step at compile time, which gives 18 rows
// for step 23 and 16 for each of steps 24 to 26. The common rows leave out strategy 4, so the
// pencil rows must cover its whole block from 618 on; without them the block would stay zero
// although the strategy is known. The result is a std::array because a function cannot return a
// built-in array.
template <size_t N>
constexpr std::array<Row, std::size(kCommon967) + N> with967Common(const Row (&pencil)[N]) {
    // The size is the exact sum of both tables, so the two loops replace every default row. A
    // default row left in the table would not be harmless: it is a copy of byte 0 to byte 0 for
    // all strategies.
    std::array<Row, std::size(kCommon967) + N> rows{};
    // The index runs on through both loops, which puts the pencil rows behind the common ones. The
    // order has no effect on the image, since no two of these rows write the same byte for one
    // strategy.
    size_t i = 0;
    for (const Row& row : kCommon967) {
        rows[i++] = row;
    }
    for (const Row& row : pencil) {
        rows[i++] = row;
    }
    return rows;
}

// Opens a gap of 16 bytes in the pencil block for two new doubles, 60 at 703 and 0.5 at 711. The
// 85 bytes before the gap keep their place, and the 192 old bytes from 703 to 894 move up to
// 719-910. The block still ends well before the trailing tag at 959, so the image does not need to
// grow.
constexpr Row kPencil23[] = {
    copy(S({4}), 618, 702, 618, 702),
    f64(S({4}), 703, 710, 60),
    f64(S({4}), 711, 718, 0.5),
    copy(S({4}), 719, 910, 703, 894),
};
// The 192 bytes behind the two doubles of step 23 move up by 4, from 719-910 to 723-914. No row
// writes 719-722, so these bytes are zero in the new image, which migrateLegacyLayout fills with
// zeros before the first row.
constexpr Row kPencil24[] = {copy(S({4}), 618, 718, 618, 718), copy(S({4}), 723, 914, 719, 910)};
// The same split at 719, now with a gap of 16 bytes: the 196 old bytes from 719 to 914 go to
// 735-930, and 719-734 stay zero. The old end, 914, is the new end of step 24; a change to one
// table must be followed in the next.
constexpr Row kPencil25[] = {copy(S({4}), 618, 718, 618, 718), copy(S({4}), 735, 930, 719, 914)};
// This gap lies further forward, so 264 bytes move up by 8, from 667-930 to 675-938, and 667-674
// stay zero. The doubles that step 23 placed at 703 and 711 are therefore found at 711 and 719
// from here on. Step 27 continues from the same end: it reads the pencil block up to 938.
constexpr Row kPencil26[] = {copy(S({4}), 618, 666, 618, 666), copy(S({4}), 675, 938, 667, 930)};
// The joined tables are named constants because a step holds only a span, a pointer and a length,
// of its rows. A table built in place inside the step list would be gone before the span is used.
constexpr auto kStep23 = with967Common(kPencil23);
constexpr auto kStep24 = with967Common(kPencil24);
constexpr auto kStep25 = with967Common(kPencil25);
// The last step that resets 261 and 269. An image that enters the chain at step 27 or later keeps
// its own values there, while one that passes through any of steps 23 to 26 ends with the
// defaults.
constexpr auto kStep26 = with967Common(kPencil26);

// 967 (build 31134) -> 967 (builds 31135-31161): keeps 261 and 269; a length
// of 1 mm in the pencil and adaptive clearing blocks.
constexpr Row kStep27[] = {
    copy(ALL, 0, 224, 0, 224),        copy(ALL, 229, 242, 229, 242),    copy(ALL, 245, 617, 245, 617),
    copy(S({0}), 618, 939, 618, 939), copy(S({1}), 618, 958, 618, 958), copy(S({2}), 618, 930, 618, 930),
    copy(S({3}), 618, 890, 618, 890), copy(S({4}), 618, 742, 618, 742), f64(S({4}), 743, 750, 1, 0.04),
    copy(S({4}), 751, 946, 743, 938), copy(S({5}), 618, 882, 618, 882), copy(S({8}), 618, 657, 618, 657),
    f64(S({8}), 658, 665, 1, 0.04),   copy(S({8}), 666, 937, 658, 929), copy(S({12}), 618, 717, 618, 717),
    copy(ALL, 959, 966, 959, 966),
};

// 967 -> 979: the pocket block gains a length of 1 mm and an int32 1.
constexpr Row kStep28[] = {
    copy(ALL, 0, 224, 0, 224),        copy(ALL, 229, 242, 229, 242),     copy(ALL, 245, 617, 245, 617),
    copy(S({0}), 618, 939, 618, 939), copy(S({1}), 618, 742, 618, 742),  f64(S({1}), 743, 750, 1, 0.04),
    i32(S({1}), 751, 754, 1),         copy(S({1}), 755, 970, 743, 958),  copy(S({2}), 618, 930, 618, 930),
    copy(S({3}), 618, 890, 618, 890), copy(S({4}), 618, 946, 618, 946),  copy(S({5}), 618, 882, 618, 882),
    copy(S({8}), 618, 937, 618, 937), copy(S({12}), 618, 717, 618, 717), copy(ALL, 971, 978, 959, 966),
};

// 979 -> 983: a float 1000 mm at 538.
constexpr Row kStep29[] = {
    copy(ALL, 0, 537, 0, 537),        f32(ALL, 538, 541, 1000, 40),      copy(ALL, 542, 621, 538, 617),
    copy(S({0}), 622, 943, 618, 939), copy(S({1}), 622, 974, 618, 970),  copy(S({2}), 622, 934, 618, 930),
    copy(S({3}), 622, 894, 618, 890), copy(S({4}), 622, 950, 618, 946),  copy(S({5}), 622, 886, 618, 882),
    copy(S({8}), 622, 941, 618, 937), copy(S({12}), 622, 721, 618, 717), copy(ALL, 975, 982, 971, 978),
};

// 983 (builds 31185-31192) -> 983 (builds 31193-31520): the pencil block
// gains a length of 12 mm at 755.
constexpr Row kStep30[] = {
    copy(ALL, 0, 621, 0, 621),        copy(S({0}), 622, 943, 622, 943), copy(S({1}), 622, 974, 622, 974),
    copy(S({2}), 622, 934, 622, 934), copy(S({3}), 622, 894, 622, 894), copy(S({4}), 622, 754, 622, 754),
    f64(S({4}), 755, 762, 12, 0.48),  copy(S({4}), 763, 766, 755, 758), copy(S({4}), 771, 962, 759, 950),
    copy(S({5}), 622, 886, 622, 886), copy(S({8}), 622, 941, 622, 941), copy(S({12}), 622, 721, 622, 721),
    copy(ALL, 975, 982, 975, 982),
};

// 983 -> 995: a float 2 mm at 502; radial and spiral are known again, facing
// and project are new.
constexpr Row kStep31[] = {
    copy(ALL, 0, 501, 0, 501),
    f32(ALL, 502, 505, 2, 0.08),
    copy(ALL, 506, 625, 502, 621),
    copy(S({0}), 626, 706, 622, 702),
    copy(S({0}), 715, 955, 703, 943),
    copy(S({1}), 626, 734, 622, 730),
    copy(S({1}), 743, 986, 731, 974),
    copy(S({2}), 626, 746, 622, 742),
    copy(S({2}), 755, 946, 743, 934),
    copy(S({3}), 626, 898, 622, 894),
    copy(S({4}), 626, 966, 622, 962),
    copy(S({5}), 626, 690, 622, 686),
    copy(S({5}), 703, 902, 687, 886),
    copy(S({6}), 626, 714, 622, 710),
    copy(S({6}), 723, 746, 719, 742),
    copy(S({6}), 759, 950, 743, 934),
    copy(S({7}), 626, 922, 622, 918),
    copy(S({8}), 626, 945, 622, 941),
    copy(S({12, 15}), 626, 725, 622, 721),
    copy(S({16}), 626, 910, 622, 906),
    copy(ALL, 987, 994, 975, 982),
};

// 995 -> 1090: a length of 1 mm and a double 3 at 277 and 285; hybrid is new.
constexpr Row kStep32[] = {
    copy(ALL, 0, 224, 0, 224),
    copy(ALL, 229, 242, 229, 242),
    copy(ALL, 245, 276, 245, 276),
    f64(ALL, 277, 284, 1, 0.04),
    f64(ALL, 285, 292, 3),
    copy(ALL, 293, 641, 277, 625),
    copy(S({0}), 642, 971, 626, 955),
    copy(S({1}), 642, 1002, 626, 986),
    copy(S({2}), 642, 962, 626, 946),
    copy(S({3}), 642, 706, 626, 690),
    copy(S({3}), 723, 930, 691, 898),
    copy(S({4}), 642, 982, 626, 966),
    copy(S({5}), 642, 714, 626, 698),
    copy(S({5}), 763, 966, 699, 902),
    copy(S({6}), 642, 770, 626, 754),
    f64(S({6}), 779, 786, 1, 0.04),
    copy(S({6}), 787, 982, 755, 950),
    copy(S({7}), 642, 938, 626, 922),
    copy(S({8}), 642, 961, 626, 945),
    copy(S({12, 15}), 642, 741, 626, 725),
    copy(S({16}), 642, 710, 626, 694),
    copy(S({16}), 715, 930, 695, 910),
    copy(S({18}), 642, 713, 626, 697),
    f64(S({18}), 714, 721, 1, 0.04),
    f64(S({18}), 722, 729, 1, 0.04),
    copy(S({18}), 730, 941, 698, 909),
    copy(ALL, 1082, 1089, 987, 994),
};

// Bits 0 to 9 and 11, which is 0xBFF. Strategy 10 is missing: 0xBFF shifted right by 10 is 2,
// whose lowest bit is 0, so migrateLegacyLayout reports it and applies only the rows for all
// strategies. A *ByStrategy row does not look at this mask, which is why step 19 can single out
// strategies 12 and 22 although it does not know them.
constexpr uint32_t kUpTo11 = R(0, 9) | S({11});
// Bits 0 to 5, 8 and 12, which is 0x113F. A block of strategy 6 or 7 that comes through step 20 is
// dropped at step 21 and stays zero, even though step 31 knows these strategies again. The rows of
// step 31 for them carry data only from images that enter the chain there, those of builds 31193
// to 31520.
constexpr uint32_t kWithSwarf = R(0, 5) | S({8, 12});

// The position is the step number minus 18, so entries may not be reordered or left out. The new
// size of each entry must be the old size of the next, because migrateLegacyLayout answers an
// empty image when the size differs. That test cannot tell the steps from 967 to 967 bytes apart;
// there only the right number selects the right table. Old size and strategy field must also agree
// with the layout table that findLegacyLayout searches. In each step the last row carries the
// final eight old bytes to the final eight new ones.
constexpr std::array<LegacyMigrationStep, 15> kSteps{{
    {787, 723, BYTE_AT(88), kUpTo11, kStep18},
    {723, 935, BYTE_AT(88), kUpTo11, kStep19},
    {935, 943, BYTE_AT(40), kUpTo11, kStep20},
    {943, 951, BYTE_AT(40), kWithSwarf, kStep21},
    {951, 967, BYTE_AT(40), kWithSwarf, kStep22},
    {967, 967, BYTE_AT(40), kWithSwarf, kStep23},
    {967, 967, BYTE_AT(40), kWithSwarf, kStep24},
    {967, 967, BYTE_AT(40), kWithSwarf, kStep25},
    {967, 967, BYTE_AT(40), kWithSwarf, kStep26},
    {967, 967, BYTE_AT(40), kWithSwarf, kStep27},
    {967, 979, BYTE_AT(40), kWithSwarf, kStep28},
    {979, 983, BYTE_AT(40), kWithSwarf, kStep29},
    {983, 983, BYTE_AT(40), kWithSwarf, kStep30},
    {983, 995, BYTE_AT(40), R(0, 8) | S({12, 15, 16}), kStep31},
    {995, 1090, BYTE_AT(40), R(0, 8) | S({12, 15, 16, 18}), kStep32},
}};

}  // namespace

// The span refers to a constant with static storage, so it stays valid for the whole run and
// callers need no copy. Its length counts as well: getLegacyMigrationStep treats every number
// beyond it as a step that is not built.
std::span<const LegacyMigrationStep> getLegacyMigrationSteps18To32() { return kSteps; }
