// The shipped definitions files, read as the program reads them: every unit's
// factor against the legal definitions, every value through the base unit and
// back, the languages against each other, and the symbols of every unit.
#include "DefinitionsGenerator.h"
#include "catalogue/DefinitionsParser.h"
#include "catalogue/UnitCatalogue.h"
#include "catalogue/UnitSymbols.h"
#include "conversion/Arithmetic.h"
#include "conversion/CompoundQuantity.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "support/FileBytes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <vector>

namespace kvx {
namespace {

const std::filesystem::path kLanguagesDir = KVX_LANGUAGES_DIR;
const std::filesystem::path kProgramDir = KVX_PROGRAM_DIR;
// What a conversion without a result compares as: never near any value.
constexpr double kNoResult = std::numeric_limits<double>::quiet_NaN();

// The legal definitions the reference factors are built from.
constexpr double kPi = 3.14159265358979323846;
constexpr double kInch = 0.0254;                   // m
constexpr double kFoot = 12 * kInch;               // m
constexpr double kYard = 3 * kFoot;                // m
constexpr double kMile = 5280 * kFoot;             // m
constexpr double kSurveyFoot = 1200.0 / 3937;      // m
constexpr double kAstronomicalUnit = 149597870700; // m
constexpr double kPound = 0.45359237;              // kg
constexpr double kGrain = kPound / 7000;           // kg
constexpr double kGravity = 9.80665;               // m/s2
constexpr double kPoundForce = kPound * kGravity;  // N
constexpr double kDay = 86400;                     // s
constexpr double kCubicInchLitres = kInch * kInch * kInch * 1000;
constexpr double kUsGallonLitres = 231 * kCubicInchLitres;
constexpr double kImperialGallonLitres = 4.54609;
constexpr double kBtu = 4.1868 * 453.59237 / 1.8; // J: IT calorie per gram and kelvin
constexpr double kKibi = 1024;

using test::ReadBytes;

// A value as the shortest text that reads back as the same double.
std::u16string ValueText(double value) {
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return FromUtf8(std::string_view(buffer, static_cast<size_t>(end - buffer)));
}

double Apply(std::u16string_view formula, double value) {
    return EvaluateExpression(SubstituteValue(formula, ValueText(value)));
}

bool IsBaseUnit(const UnitDef& unit) {
    return unit.FromBase() == u"$" && unit.ToBase() == u"$";
}

const UnitDef* FindUnit(const Rubric& rubric, std::u16string_view name) {
    for (const UnitDef& unit : rubric.units) {
        if (unit.Name() == name)
            return &unit;
    }
    return nullptr;
}

struct LanguageData {
    std::string language;
    std::string texts;
    std::filesystem::path file;
    bool loaded = false;
    UnitCatalogue catalogue;
};

class UnitDataTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        for (const char* language :
             {"english", "french", "german", "spanish", "italian", "dutch", "portuguese"}) {
            LanguageData& data = languages_.emplace_back();
            data.language = language;
            data.texts = ReadBytes(kLanguagesDir / language / "texts.txt");
            std::string error;
            const auto fileName = defgen::FindDefinitionsFileName(data.texts, error);
            data.file = kProgramDir / fileName.value_or("(no text 5004)");
            data.loaded = fileName && ParseDefinitionsFile(data.catalogue, data.file);
        }
    }

    void SetUp() override {
        for (const LanguageData& data : languages_)
            ASSERT_TRUE(data.loaded) << data.language << ": " << data.file;
    }

    static const std::vector<LanguageData>& Languages() { return languages_; }
    static const LanguageData& English() { return languages_.front(); }
    static const Rubric& EnglishRubric(std::u16string_view code) {
        return English().catalogue[FindRubricIndex(code).value()];
    }

private:
    inline static std::vector<LanguageData> languages_;
};

// base = scale * x + offset, or scale / x for a reciprocal unit.
enum class Kind { Linear, Reciprocal };
struct Reference {
    const char16_t* rubric;
    const char16_t* name;
    double scale;
    double offset = 0;
    Kind kind = Kind::Linear;
};

Reference Reciprocal(const char16_t* rubric, const char16_t* name, double scale) {
    return {rubric, name, scale, 0, Kind::Reciprocal};
}

// Every unit except the currencies, by English name, in the rubric's base unit:
// LEN m, ARE m2, VOL L, MAS kg, SPD m/s, TMP K, PSN Pa, TME s, ANG degree,
// NRJ J, PWR W, RAD Bq / Gy / Sv / C/kg, FCE N, RSD rev/s, CPR bit,
// VSY Pa s / m2/s, LUX lx / cd/m2, MAG Wb / T / A/m, TQE N m, DEB m3/s / kg/s,
// CON L/100 km.
const std::vector<Reference>& References() {
    static const std::vector<Reference> references = {
        {u"LEN", u"Nanometre", 1e-9},
        {u"LEN", u"Micrometre", 1e-6},
        {u"LEN", u"Millimetre", 1e-3},
        {u"LEN", u"Centimetre", 1e-2},
        {u"LEN", u"Decimetre", 0.1},
        {u"LEN", u"Metre", 1},
        {u"LEN", u"Kilometre", 1000},
        {u"LEN", u"Megametre", 1e6},
        {u"LEN", u"Ångström", 1e-10},
        {u"LEN", u"Mil (thou)", kInch / 1000},
        {u"LEN", u"Inch", kInch},
        {u"LEN", u"Hand", 4 * kInch},
        {u"LEN", u"Foot", kFoot},
        {u"LEN", u"Yard", kYard},
        {u"LEN", u"Fathom", 2 * kYard},
        {u"LEN", u"Rod", 5.5 * kYard},
        {u"LEN", u"Chain", 22 * kYard},
        {u"LEN", u"Furlong", 220 * kYard},
        {u"LEN", u"Mile", kMile},
        {u"LEN", u"Nautical mile", 1852},
        {u"LEN", u"US survey foot", kSurveyFoot},
        {u"LEN", u"US survey mile", 5280 * kSurveyFoot},
        {u"LEN", u"Astronomical unit", kAstronomicalUnit},
        {u"LEN", u"Light-year", 299792458.0 * 365.25 * kDay},
        {u"LEN", u"Parsec", kAstronomicalUnit * (648000 / kPi)},
        {u"LEN", u"Point (DTP)", kInch / 72},
        {u"LEN", u"Pica (DTP)", 12 * kInch / 72},
        {u"LEN", u"Printer's point", 0.013837 * kInch},
        {u"LEN", u"Printer's pica", 12 * 0.013837 * kInch},
        {u"LEN", u"Femtometre (fermi)", 1e-15},
        {u"LEN", u"Picometre", 1e-12},
        {u"LEN", u"Decametre", 10},
        {u"LEN", u"Hectometre", 100},
        {u"LEN", u"Scandinavian mile (10 km)", 10000},
        {u"LEN", u"Cubit (18 inches)", 18 * kInch},
        {u"LEN", u"Link (Gunter's)", 22 * kYard / 100},
        {u"LEN", u"US survey link", 0.66 * kSurveyFoot},
        {u"LEN", u"US survey chain", 66 * kSurveyFoot},
        {u"LEN", u"League (3 miles)", 3 * kMile},
        {u"LEN", u"Li (Chinese, 500 m)", 500},
        {u"LEN", u"Shaku (Japanese, 10/33 m)", 10.0 / 33},
        {u"LEN", u"Cable (1/10 nautical mile)", 1852.0 / 10},
        {u"LEN", u"Light-second", 299792458},

        {u"ARE", u"Square millimetre", 1e-6},
        {u"ARE", u"Square centimetre", 1e-4},
        {u"ARE", u"Square decimetre", 1e-2},
        {u"ARE", u"Square metre", 1},
        {u"ARE", u"Are", 100},
        {u"ARE", u"Hectare", 1e4},
        {u"ARE", u"Square kilometre", 1e6},
        {u"ARE", u"Square inch", kInch * kInch},
        {u"ARE", u"Square foot", kFoot * kFoot},
        {u"ARE", u"Square yard", kYard * kYard},
        {u"ARE", u"Acre", 4840 * kYard * kYard},
        {u"ARE", u"US survey acre", 43560 * kSurveyFoot * kSurveyFoot},
        {u"ARE", u"Square mile", kMile * kMile},
        {u"ARE", u"Barn", 1e-28},
        {u"ARE", u"Circular mil", kPi / 4 * (kInch / 1000) * (kInch / 1000)},
        {u"ARE", u"Decare", 1000},
        {u"ARE", u"Dunam (metric)", 1000},
        {u"ARE", u"Mu (Chinese, 1/15 ha)", 1e4 / 15},
        {u"ARE", u"Tsubo (ping)", (6 * 10.0 / 33) * (6 * 10.0 / 33)},
        {u"ARE", u"Square rod (perch)", 5.5 * kYard * 5.5 * kYard},
        {u"ARE", u"Square chain", 22 * kYard * 22 * kYard},
        {u"ARE", u"Rood (1/4 acre)", 1210 * kYard * kYard},
        {u"ARE", u"Section (US survey)", 640 * 43560 * kSurveyFoot * kSurveyFoot},
        {u"ARE", u"Township (US survey)", 36 * 640 * 43560 * kSurveyFoot * kSurveyFoot},
        {u"ARE", u"Square nautical mile", 1852.0 * 1852},

        {u"VOL", u"Cubic millimetre", 1e-6},
        {u"VOL", u"Millilitre", 1e-3},
        {u"VOL", u"Cubic centimetre", 1e-3},
        {u"VOL", u"Centilitre", 1e-2},
        {u"VOL", u"Decilitre", 0.1},
        {u"VOL", u"Litre", 1},
        {u"VOL", u"Hectolitre", 100},
        {u"VOL", u"Cubic metre", 1000},
        {u"VOL", u"Cubic inch", kCubicInchLitres},
        {u"VOL", u"Cubic foot", 1728 * kCubicInchLitres},
        {u"VOL", u"Cubic yard", 46656 * kCubicInchLitres},
        {u"VOL", u"US gallon", kUsGallonLitres},
        {u"VOL", u"US quart", kUsGallonLitres / 4},
        {u"VOL", u"US pint", kUsGallonLitres / 8},
        {u"VOL", u"US cup", kUsGallonLitres / 16},
        {u"VOL", u"US fluid ounce", kUsGallonLitres / 128},
        {u"VOL", u"US tablespoon", kUsGallonLitres / 256},
        {u"VOL", u"US teaspoon", kUsGallonLitres / 768},
        {u"VOL", u"US bushel", 2150.42 * kCubicInchLitres},
        {u"VOL", u"US peck", 2150.42 * kCubicInchLitres / 4},
        {u"VOL", u"US dry gallon", 268.8025 * kCubicInchLitres},
        {u"VOL", u"US dry quart", 268.8025 * kCubicInchLitres / 4},
        {u"VOL", u"US dry pint", 268.8025 * kCubicInchLitres / 8},
        {u"VOL", u"Imperial gallon", kImperialGallonLitres},
        {u"VOL", u"Imperial quart", kImperialGallonLitres / 4},
        {u"VOL", u"Imperial pint", kImperialGallonLitres / 8},
        {u"VOL", u"Imperial fluid ounce", kImperialGallonLitres / 160},
        {u"VOL", u"Metric cup", 0.25},
        {u"VOL", u"Metric tablespoon", 0.015},
        {u"VOL", u"Metric teaspoon", 0.005},
        {u"VOL", u"Barrel (oil)", 42 * kUsGallonLitres},
        {u"VOL", u"Microlitre", 1e-6},
        {u"VOL", u"Drop (metric, 0.05 mL)", 0.05e-3},
        {u"VOL", u"Cubic decimetre", 1},
        {u"VOL", u"Kilolitre", 1000},
        {u"VOL", u"Megalitre", 1e6},
        {u"VOL", u"Board foot", 144 * kCubicInchLitres},
        {u"VOL", u"Cord (128 cubic feet)", 128 * 1728 * kCubicInchLitres},
        {u"VOL", u"Acre-foot", 43560 * 1728 * kCubicInchLitres},
        {u"VOL", u"US gill", kUsGallonLitres / 32},
        {u"VOL", u"US fluid dram", kUsGallonLitres / 1024},
        {u"VOL", u"US minim", kUsGallonLitres / 61440},
        {u"VOL", u"Hogshead (63 US gallons)", 63 * kUsGallonLitres},
        {u"VOL", u"Imperial gill", kImperialGallonLitres / 32},
        {u"VOL", u"Imperial fluid drachm", kImperialGallonLitres / 1280},
        {u"VOL", u"Imperial minim", kImperialGallonLitres / 76800},
        {u"VOL", u"Imperial tablespoon", kImperialGallonLitres / 160 * 5 / 8},
        {u"VOL", u"Imperial teaspoon", kImperialGallonLitres / 160 * 5 / 24},
        {u"VOL", u"Imperial peck", 2 * kImperialGallonLitres},
        {u"VOL", u"Imperial bushel", 8 * kImperialGallonLitres},
        {u"VOL", u"US cup (nutrition labelling, 240 mL)", 0.24},

        {u"MAS", u"Microgram", 1e-9},
        {u"MAS", u"Milligram", 1e-6},
        {u"MAS", u"Carat", 200e-6},
        {u"MAS", u"Gram", 1e-3},
        {u"MAS", u"Kilogram", 1},
        {u"MAS", u"Quintal", 100},
        {u"MAS", u"Tonne", 1000},
        {u"MAS", u"Grain", kGrain},
        {u"MAS", u"Dram", kPound / 256},
        {u"MAS", u"Ounce", kPound / 16},
        {u"MAS", u"Pound", kPound},
        {u"MAS", u"Stone", 14 * kPound},
        {u"MAS", u"Short hundredweight", 100 * kPound},
        {u"MAS", u"Long hundredweight", 112 * kPound},
        {u"MAS", u"Short ton", 2000 * kPound},
        {u"MAS", u"Long ton", 2240 * kPound},
        {u"MAS", u"Pennyweight", 24 * kGrain},
        {u"MAS", u"Troy ounce", 480 * kGrain},
        {u"MAS", u"Troy pound", 5760 * kGrain},
        {u"MAS", u"Slug", kPoundForce / kFoot},
        {u"MAS", u"Nanogram", 1e-12},
        {u"MAS", u"Decagram", 1e-2},
        {u"MAS", u"Hectogram", 0.1},
        {u"MAS", u"Pound (metric, 500 g)", 0.5},
        {u"MAS", u"Hundredweight (metric, 50 kg)", 50},
        {u"MAS", u"Kilotonne", 1e6},
        {u"MAS", u"Megatonne", 1e9},
        {u"MAS", u"Gigatonne", 1e12},
        {u"MAS", u"Tael (China, 50 g)", 0.05},
        {u"MAS", u"Tael (Taiwan, 37.5 g)", 0.0375},

        {u"SPD", u"Metre per second", 1},
        {u"SPD", u"Kilometre per hour", 1000.0 / 3600},
        {u"SPD", u"Kilometre per second", 1000},
        {u"SPD", u"Foot per second", kFoot},
        {u"SPD", u"Mile per hour", kMile / 3600},
        {u"SPD", u"Knot", 1852.0 / 3600},
        {u"SPD", u"Speed of light", 299792458},
        {u"SPD", u"Centimetre per second", 0.01},
        {u"SPD", u"Metre per minute", 1.0 / 60},
        {u"SPD", u"Kilometre per minute", 1000.0 / 60},
        {u"SPD", u"Foot per minute", kFoot / 60},
        {u"SPD", u"Inch per second", kInch},
        {u"SPD", u"Mile per minute", kMile / 60},
        {u"SPD", u"Mile per second", kMile},
        {u"SPD", u"Speed of sound (dry air, 20 °C)", 343},

        {u"TMP", u"Kelvin", 1},
        {u"TMP", u"Degree Celsius", 1, 273.15},
        {u"TMP", u"Degree Fahrenheit", 5.0 / 9, 273.15 - 32 * 5.0 / 9},
        {u"TMP", u"Degree Rankine", 5.0 / 9},
        {u"TMP", u"Degree Réaumur", 5.0 / 4, 273.15},
        {u"TMP", u"Degree Newton", 100.0 / 33, 273.15},
        {u"TMP", u"Degree Rømer", 40.0 / 21, 273.15 - 7.5 * 40 / 21},

        {u"PSN", u"Pascal", 1},
        {u"PSN", u"Hectopascal", 100},
        {u"PSN", u"Kilopascal", 1e3},
        {u"PSN", u"Megapascal", 1e6},
        {u"PSN", u"Millibar", 100},
        {u"PSN", u"Bar", 1e5},
        {u"PSN", u"Atmosphere", 101325},
        {u"PSN", u"Technical atmosphere", kGravity * 1e4},
        {u"PSN", u"Kilogram-force per square centimetre", kGravity * 1e4},
        {u"PSN", u"Torr", 101325.0 / 760},
        {u"PSN", u"Millimetre of mercury", 133.322387415},
        {u"PSN", u"Inch of mercury", 133.322387415 * 25.4},
        {u"PSN", u"Millimetre of water", kGravity},
        {u"PSN", u"Inch of water", kGravity * 25.4},
        {u"PSN", u"Pound-force per square inch (psi)", kPoundForce / (kInch * kInch)},
        {u"PSN", u"Kilopound-force per square inch (ksi)", 1000 * kPoundForce / (kInch * kInch)},
        {u"PSN", u"Pound-force per square foot", kPoundForce / (kFoot * kFoot)},
        {u"PSN", u"Barye (dyne per square centimetre)", 0.1},
        {u"PSN", u"Microbar", 0.1},
        {u"PSN", u"Gigapascal", 1e9},
        {u"PSN", u"Decibar", 1e4},
        {u"PSN", u"Kilobar", 1e8},
        {u"PSN", u"Millitorr", 101325.0 / 760 / 1000},
        {u"PSN", u"Micrometre of mercury (micron)", 133.322387415 / 1000},
        {u"PSN", u"Centimetre of mercury", 133.322387415 * 10},
        {u"PSN", u"Centimetre of water", kGravity * 10},
        {u"PSN", u"Metre of water", kGravity * 1000},
        {u"PSN", u"Foot of water", kGravity * 1000 * kFoot},

        {u"TME", u"Nanosecond", 1e-9},
        {u"TME", u"Microsecond", 1e-6},
        {u"TME", u"Millisecond", 1e-3},
        {u"TME", u"Second", 1},
        {u"TME", u"Minute", 60},
        {u"TME", u"Hour", 3600},
        {u"TME", u"Day", kDay},
        {u"TME", u"Week", 7 * kDay},
        {u"TME", u"Month (average)", 365.2425 * kDay / 12},
        {u"TME", u"Year (365 days)", 365 * kDay},
        {u"TME", u"Julian year", 365.25 * kDay},
        {u"TME", u"Gregorian year", 365.2425 * kDay},
        {u"TME", u"Femtosecond", 1e-15},
        {u"TME", u"Picosecond", 1e-12},
        {u"TME", u"Shake (10 ns)", 1e-8},
        {u"TME", u"Sidereal day", 86164.09},
        {u"TME", u"Fortnight", 14 * kDay},
        {u"TME", u"Tropical year (J2000.0)", 365.24219 * kDay},
        {u"TME", u"Decade", 10 * 365.2425 * kDay},
        {u"TME", u"Century", 100 * 365.2425 * kDay},
        {u"TME", u"Millennium", 1000 * 365.2425 * kDay},

        {u"ANG", u"Degree", 1},
        {u"ANG", u"Minute of arc", 1.0 / 60},
        {u"ANG", u"Second of arc", 1.0 / 3600},
        {u"ANG", u"Radian", 180 / kPi},
        {u"ANG", u"Milliradian", 0.18 / kPi},
        {u"ANG", u"Gradian", 360.0 / 400},
        {u"ANG", u"Mil (NATO)", 360.0 / 6400},
        {u"ANG", u"Turn", 360},
        {u"ANG", u"Microradian", 180 / kPi / 1e6},
        {u"ANG", u"Point (compass, 1/32 turn)", 360.0 / 32},
        {u"ANG", u"Hour (angle, 15°)", 360.0 / 24},
        {u"ANG", u"Octant (45°)", 360.0 / 8},
        {u"ANG", u"Sextant (60°)", 360.0 / 6},
        {u"ANG", u"Quadrant (90°)", 360.0 / 4},
        {u"ANG", u"Right angle", 90},

        {u"NRJ", u"Joule", 1},
        {u"NRJ", u"Kilojoule", 1e3},
        {u"NRJ", u"Megajoule", 1e6},
        {u"NRJ", u"Gigajoule", 1e9},
        {u"NRJ", u"Watt-hour", 3600},
        {u"NRJ", u"Kilowatt-hour", 3.6e6},
        {u"NRJ", u"Megawatt-hour", 3.6e9},
        {u"NRJ", u"Calorie (thermochemical)", 4.184},
        {u"NRJ", u"Kilocalorie (thermochemical)", 4184},
        {u"NRJ", u"Calorie (IT)", 4.1868},
        {u"NRJ", u"Kilocalorie (IT)", 4186.8},
        {u"NRJ", u"British thermal unit (IT)", kBtu},
        {u"NRJ", u"Therm (US)", 105480400},
        {u"NRJ", u"Electronvolt", 1.602176634e-19},
        {u"NRJ", u"Erg", 1e-7},
        {u"NRJ", u"Foot-pound-force", kFoot * kPoundForce},
        {u"NRJ", u"Ton of TNT", 1e9 * 4.184},
        {u"NRJ", u"Tonne of oil equivalent", 1e10 * 4.1868},
        {u"NRJ", u"Millijoule", 1e-3},
        {u"NRJ", u"Terajoule", 1e12},
        {u"NRJ", u"Petajoule", 1e15},
        {u"NRJ", u"Exajoule", 1e18},
        {u"NRJ", u"Gigawatt-hour", 3.6e12},
        {u"NRJ", u"Terawatt-hour", 3.6e15},
        {u"NRJ", u"Horsepower-hour (mechanical)", 550 * kFoot * kPoundForce * 3600},
        {u"NRJ", u"Horsepower-hour (metric)", 75 * kGravity * 3600},
        {u"NRJ", u"Calorie (15 °C)", 4.1855},
        {u"NRJ", u"Thermie", 1e6 * 4.1855},
        {u"NRJ", u"Food calorie (kcal, 4.184 kJ)", 4184},
        {u"NRJ", u"Million BTU (IT) (MMBtu)", 1e6 * kBtu},
        {u"NRJ", u"Quad (10^15 BTU)", 1e15 * kBtu},
        {u"NRJ", u"Therm (EC)", 105.506e6},
        {u"NRJ", u"Megaelectronvolt", 1e6 * 1.602176634e-19},
        {u"NRJ", u"Kiloelectronvolt", 1e3 * 1.602176634e-19},
        {u"NRJ", u"Gigaelectronvolt", 1e9 * 1.602176634e-19},
        {u"NRJ", u"Foot-poundal", kPound * kFoot * kFoot},
        {u"NRJ", u"Tonne of coal equivalent", 7e9 * 4.1868},

        {u"PWR", u"Milliwatt", 1e-3},
        {u"PWR", u"Watt", 1},
        {u"PWR", u"Kilowatt", 1e3},
        {u"PWR", u"Megawatt", 1e6},
        {u"PWR", u"Gigawatt", 1e9},
        {u"PWR", u"Horsepower (mechanical)", 550 * kFoot * kPoundForce},
        {u"PWR", u"Horsepower (metric)", 75 * kGravity},
        {u"PWR", u"Horsepower (electric)", 746},
        {u"PWR", u"BTU (IT) per hour", kBtu / 3600},
        {u"PWR", u"Foot-pound-force per second", kFoot * kPoundForce},
        {u"PWR", u"Kilocalorie (IT) per hour", 4186.8 / 3600},
        {u"PWR", u"Ton of refrigeration", 12000 * kBtu / 3600},
        {u"PWR", u"Microwatt", 1e-6},
        {u"PWR", u"Terawatt", 1e12},
        {u"PWR", u"Boiler horsepower", 9809.5}, // NIST SP 811
        {u"PWR", u"Thousand BTU (IT) per hour (MBH)", 1000 * kBtu / 3600},
        {u"PWR", u"Erg per second", 1e-7},
        {u"PWR", u"Calorie (IT) per second", 4.1868},

        {u"RAD", u"Becquerel", 1},
        {u"RAD", u"Kilobecquerel", 1e3},
        {u"RAD", u"Megabecquerel", 1e6},
        {u"RAD", u"Gigabecquerel", 1e9},
        {u"RAD", u"Terabecquerel", 1e12},
        {u"RAD", u"Curie", 3.7e10},
        {u"RAD", u"Millicurie", 3.7e7},
        {u"RAD", u"Microcurie", 3.7e4},
        {u"RAD", u"Nanocurie", 37},
        {u"RAD", u"Rutherford", 1e6},
        {u"RAD", u"Disintegrations per minute", 1.0 / 60},
        {u"RAD", u"Gray", 1},
        {u"RAD", u"Centigray", 1e-2},
        {u"RAD", u"Milligray", 1e-3},
        {u"RAD", u"Microgray", 1e-6},
        {u"RAD", u"Rad", 1e-2},
        {u"RAD", u"Millirad", 1e-5},
        {u"RAD", u"Sievert", 1},
        {u"RAD", u"Millisievert", 1e-3},
        {u"RAD", u"Microsievert", 1e-6},
        {u"RAD", u"Rem", 1e-2},
        {u"RAD", u"Millirem", 1e-5},
        {u"RAD", u"Coulomb per kilogram", 1},
        {u"RAD", u"Millicoulomb per kilogram", 1e-3},
        {u"RAD", u"Roentgen", 2.58e-4},
        {u"RAD", u"Milliroentgen", 2.58e-7},
        {u"RAD", u"Microroentgen", 2.58e-10},

        {u"FCE", u"Millinewton", 1e-3},
        {u"FCE", u"Newton", 1},
        {u"FCE", u"Kilonewton", 1e3},
        {u"FCE", u"Dyne", 1e-5},
        {u"FCE", u"Gram-force", kGravity / 1000},
        {u"FCE", u"Kilogram-force", kGravity},
        {u"FCE", u"Tonne-force", 1000 * kGravity},
        {u"FCE", u"Pound-force", kPoundForce},
        {u"FCE", u"Ounce-force", kPoundForce / 16},
        {u"FCE", u"Kip (kilopound-force)", 1000 * kPoundForce},
        {u"FCE", u"Poundal", kPound * kFoot},
        {u"FCE", u"Micronewton", 1e-6},
        {u"FCE", u"Decanewton", 10},
        {u"FCE", u"Meganewton", 1e6},
        {u"FCE", u"Short ton-force", 2000 * kPoundForce},
        {u"FCE", u"Long ton-force", 2240 * kPoundForce},

        {u"RSD", u"Revolution per second", 1},
        {u"RSD", u"Revolution per minute", 1.0 / 60},
        {u"RSD", u"Radian per second", 1 / (2 * kPi)},
        {u"RSD", u"Degree per second", 1.0 / 360},
        {u"RSD", u"Revolution per hour", 1.0 / 3600},
        {u"RSD", u"Radian per minute", 1 / (2 * kPi) / 60},
        {u"RSD", u"Degree per minute", 1.0 / 360 / 60},

        {u"CPR", u"Bit", 1},
        {u"CPR", u"Byte", 8},
        {u"CPR", u"Kilobit", 1e3},
        {u"CPR", u"Kibibit", kKibi},
        {u"CPR", u"Kilobyte", 8e3},
        {u"CPR", u"Kibibyte", 8 * kKibi},
        {u"CPR", u"Megabit", 1e6},
        {u"CPR", u"Mebibit", kKibi * kKibi},
        {u"CPR", u"Megabyte", 8e6},
        {u"CPR", u"Mebibyte", 8 * kKibi * kKibi},
        {u"CPR", u"Gigabit", 1e9},
        {u"CPR", u"Gibibit", kKibi * kKibi * kKibi},
        {u"CPR", u"Gigabyte", 8e9},
        {u"CPR", u"Gibibyte", 8 * kKibi * kKibi * kKibi},
        {u"CPR", u"Terabit", 1e12},
        {u"CPR", u"Tebibit", kKibi * kKibi * kKibi * kKibi},
        {u"CPR", u"Terabyte", 8e12},
        {u"CPR", u"Tebibyte", 8 * kKibi * kKibi * kKibi * kKibi},
        {u"CPR", u"Petabit", 1e15},
        {u"CPR", u"Pebibit", kKibi * kKibi * kKibi * kKibi * kKibi},
        {u"CPR", u"Petabyte", 8e15},
        {u"CPR", u"Pebibyte", 8 * kKibi * kKibi * kKibi * kKibi * kKibi},
        {u"CPR", u"Nibble (4 bits)", 4},
        {u"CPR", u"Exabyte", 8e18},
        {u"CPR", u"Exbibyte", 8 * kKibi * kKibi * kKibi * kKibi * kKibi * kKibi},

        {u"VSY", u"Pascal second", 1},
        {u"VSY", u"Millipascal second", 1e-3},
        {u"VSY", u"Poise", 0.1},
        {u"VSY", u"Centipoise", 1e-3},
        {u"VSY", u"Pound per foot second", kPound / kFoot},
        {u"VSY", u"Pound per foot hour", kPound / kFoot / 3600},
        {u"VSY", u"Pound-force second per square foot", kPoundForce / (kFoot * kFoot)},
        {u"VSY", u"Kilogram-force second per square metre", kGravity},
        {u"VSY", u"Square metre per second", 1},
        {u"VSY", u"Stokes", 1e-4},
        {u"VSY", u"Centistokes", 1e-6},
        {u"VSY", u"Square foot per second", kFoot * kFoot},
        {u"VSY", u"Square metre per hour", 1.0 / 3600},
        {u"VSY", u"Reyn (pound-force second per square inch)", kPoundForce / (kInch * kInch)},
        {u"VSY", u"Square millimetre per second", 1e-6},
        {u"VSY", u"Square inch per second", kInch * kInch},

        {u"LUX", u"Lux", 1},
        {u"LUX", u"Kilolux", 1e3},
        {u"LUX", u"Foot-candle", 1 / (kFoot * kFoot)},
        {u"LUX", u"Phot", 1e4},
        {u"LUX", u"Candela per square metre (nit)", 1},
        {u"LUX", u"Candela per square foot", 1 / (kFoot * kFoot)},
        {u"LUX", u"Candela per square inch", 1 / (kInch * kInch)},
        {u"LUX", u"Stilb", 1e4},
        {u"LUX", u"Lambert", 1e4 / kPi},
        {u"LUX", u"Apostilb", 1 / kPi},
        {u"LUX", u"Foot-lambert", 1 / (kPi * kFoot * kFoot)},
        {u"LUX", u"Millilambert", 1e4 / kPi / 1000},

        {u"MAG", u"Weber", 1},
        {u"MAG", u"Milliweber", 1e-3},
        {u"MAG", u"Microweber", 1e-6},
        {u"MAG", u"Maxwell", 1e-8},
        {u"MAG", u"Tesla", 1},
        {u"MAG", u"Millitesla", 1e-3},
        {u"MAG", u"Microtesla", 1e-6},
        {u"MAG", u"Nanotesla", 1e-9},
        {u"MAG", u"Gauss", 1e-4},
        {u"MAG", u"Ampere per metre", 1},
        {u"MAG", u"Kiloampere per metre", 1e3},
        {u"MAG", u"Oersted", 1000 / (4 * kPi)},
        {u"MAG", u"Gamma (1 nT)", 1e-9},
        {u"MAG", u"Kilogauss", 1000 * 1e-4},
        {u"MAG", u"Milligauss", 1e-3 * 1e-4},

        {u"TQE", u"Newton metre", 1},
        {u"TQE", u"Kilonewton metre", 1e3},
        {u"TQE", u"Dyne centimetre", 1e-7},
        {u"TQE", u"Kilogram-force metre", kGravity},
        {u"TQE", u"Kilogram-force centimetre", kGravity / 100},
        {u"TQE", u"Pound-force foot", kPoundForce * kFoot},
        {u"TQE", u"Pound-force inch", kPoundForce * kInch},
        {u"TQE", u"Ounce-force inch", kPoundForce / 16 * kInch},
        {u"TQE", u"Newton centimetre", 0.01},
        {u"TQE", u"Newton millimetre", 1e-3},
        {u"TQE", u"Decanewton metre", 10},

        {u"DEB", u"Cubic metre per second", 1},
        {u"DEB", u"Cubic metre per minute", 1.0 / 60},
        {u"DEB", u"Cubic metre per hour", 1.0 / 3600},
        {u"DEB", u"Litre per second", 1e-3},
        {u"DEB", u"Litre per minute", 1e-3 / 60},
        {u"DEB", u"Litre per hour", 1e-3 / 3600},
        {u"DEB", u"US gallon per minute", kUsGallonLitres / 1000 / 60},
        {u"DEB", u"Imperial gallon per minute", kImperialGallonLitres / 1000 / 60},
        {u"DEB", u"Cubic foot per second", kFoot * kFoot * kFoot},
        {u"DEB", u"Cubic foot per minute", kFoot * kFoot * kFoot / 60},
        {u"DEB", u"Barrel (oil) per day", 42 * kUsGallonLitres / 1000 / kDay},
        {u"DEB", u"Kilogram per second", 1},
        {u"DEB", u"Kilogram per minute", 1.0 / 60},
        {u"DEB", u"Kilogram per hour", 1.0 / 3600},
        {u"DEB", u"Gram per second", 1e-3},
        {u"DEB", u"Tonne per hour", 1000.0 / 3600},
        {u"DEB", u"Pound per second", kPound},
        {u"DEB", u"Pound per hour", kPound / 3600},
        {u"DEB", u"Cubic metre per day", 1 / kDay},
        {u"DEB", u"Litre per day", 1e-3 / kDay},
        {u"DEB", u"Millilitre per minute", 1e-6 / 60},
        {u"DEB", u"US gallon per hour", kUsGallonLitres / 1000 / 3600},
        {u"DEB", u"US gallon per day", kUsGallonLitres / 1000 / kDay},
        {u"DEB", u"Imperial gallon per hour", kImperialGallonLitres / 1000 / 3600},
        {u"DEB", u"Cubic foot per hour", 1728 * kCubicInchLitres / 1000 / 3600},
        {u"DEB", u"Cubic inch per minute", kCubicInchLitres / 1000 / 60},
        {u"DEB", u"Tonne per day", 1000 / kDay},
        {u"DEB", u"Pound per minute", kPound / 60},
        {u"DEB", u"Short ton per hour", 2000 * kPound / 3600},

        {u"CON", u"Litres per 100 kilometres", 1},
        Reciprocal(u"CON", u"Kilometres per litre", 100),
        Reciprocal(u"CON", u"Miles per US gallon", 100 * kUsGallonLitres / (kMile / 1000)),
        Reciprocal(u"CON", u"Miles per imperial gallon",
                   100 * kImperialGallonLitres / (kMile / 1000)),
        {u"CON", u"US gallons per 100 miles", kUsGallonLitres / (kMile / 1000)},
        {u"CON", u"Litres per 100 miles", 1 / (kMile / 1000)},
        Reciprocal(u"CON", u"Miles per litre", 100 / (kMile / 1000)),
        {u"CON", u"Imperial gallons per 100 miles", kImperialGallonLitres / (kMile / 1000)},
    };
    return references;
}

TEST_F(UnitDataTest, EveryFactorAndOffsetMatchesItsLegalDefinition) {
    std::set<std::pair<std::u16string, std::u16string>> referenced;
    for (const Reference& reference : References()) {
        referenced.emplace(reference.rubric, reference.name);
        const UnitDef* unit = FindUnit(EnglishRubric(reference.rubric), reference.name);
        if (!unit) {
            ADD_FAILURE() << "no unit " << ToUtf8(reference.name);
            continue;
        }
        const bool reciprocal = reference.kind == Kind::Reciprocal;
        const auto samples =
            reciprocal ? std::vector<double>{1, 4, 0.5} : std::vector<double>{0, 1, 4, -2.5};
        for (const double x : samples) {
            const double base =
                reciprocal ? reference.scale / x : reference.scale * x + reference.offset;
            // Rounding errors scale with the largest intermediate value, the
            // offset included.
            const double toTolerance = 1e-14 * (std::fabs(reciprocal ? base : reference.scale * x) +
                                                std::fabs(reference.offset));
            const double fromTolerance =
                reciprocal ? 1e-14 * std::fabs(x) : toTolerance / reference.scale;
            EXPECT_NEAR(Apply(unit->ToBase(), x), base, toTolerance)
                << ToUtf8(reference.name) << " toBase at " << x;
            EXPECT_NEAR(Apply(unit->FromBase(), base), x, fromTolerance)
                << ToUtf8(reference.name) << " fromBase at " << base;
        }
    }
    for (int r = 0; r < kRubricCount; ++r) {
        if (r == kCurrencyRubric)
            continue;
        for (const UnitDef& unit : English().catalogue[r].units) {
            EXPECT_TRUE(
                referenced.count({std::u16string(RubricCode[r]), std::u16string(unit.Name())}))
                << "no reference for " << ToUtf8(RubricCode[r]) << " " << ToUtf8(unit.Name());
        }
    }
}

TEST_F(UnitDataTest, TemperaturesMeetTheirFixedPoints) {
    struct Point {
        const char16_t* from;
        const char16_t* entry;
        const char16_t* to;
        double expected;
    };
    const Point points[] = {
        {u"Degree Celsius", u"-40", u"Degree Fahrenheit", -40},
        {u"Degree Fahrenheit", u"-40", u"Degree Celsius", -40},
        {u"Degree Celsius", u"0", u"Kelvin", 273.15},
        {u"Degree Celsius", u"0", u"Degree Rankine", 491.67},
        {u"Degree Celsius", u"0", u"Degree Réaumur", 0},
        {u"Degree Celsius", u"100", u"Degree Réaumur", 80},
        {u"Degree Celsius", u"100", u"Degree Fahrenheit", 212},
        {u"Degree Celsius", u"100", u"Degree Newton", 33},
        {u"Degree Celsius", u"0", u"Degree Rømer", 7.5},
        {u"Degree Celsius", u"100", u"Degree Rømer", 60},
        {u"Kelvin", u"0", u"Degree Fahrenheit", -459.67},
        {u"Degree Réaumur", u"80", u"Degree Fahrenheit", 212},
        {u"Degree Rankine", u"671.67", u"Degree Celsius", 100},
    };
    const Rubric& temperature = EnglishRubric(u"TMP");
    for (const Point& point : points) {
        const UnitDef* from = FindUnit(temperature, point.from);
        const UnitDef* to = FindUnit(temperature, point.to);
        ASSERT_TRUE(from && to) << ToUtf8(point.from) << " / " << ToUtf8(point.to);
        EXPECT_NEAR(ConvertEntry(point.entry, *from, *to).value_or(kNoResult), point.expected,
                    1e-10)
            << ToUtf8(point.entry) << " " << ToUtf8(point.from) << " in " << ToUtf8(point.to);
    }
}

TEST_F(UnitDataTest, EveryValueComesBackThroughTheBaseUnit) {
    const char16_t* const entries[] = {u"-1234.5", u"-1", u"0", u"1e-9", u"1", u"42", u"1e12"};
    for (const LanguageData& data : Languages()) {
        for (int r = 0; r < kRubricCount; ++r) {
            // The reciprocal fuel-consumption units are defined for positive values only.
            const bool positiveOnly = RubricCode[r] == u"CON";
            for (const UnitDef& unit : data.catalogue[r].units) {
                for (const char16_t* entry : entries) {
                    const double x = EvaluateExpression(entry);
                    if (positiveOnly && x <= 0)
                        continue;
                    EXPECT_NEAR(ConvertEntry(entry, unit, unit).value_or(kNoResult), x,
                                1e-12 * std::max(std::fabs(x), 1.0))
                        << data.language << " " << ToUtf8(unit.Name()) << " at " << ToUtf8(entry);
                }
            }
        }
    }
}

TEST_F(UnitDataTest, LanguagesShareUnitsFormulasAndOrder) {
    for (const LanguageData& data : Languages()) {
        for (int r = 0; r < kRubricCount; ++r) {
            const Rubric& expected = English().catalogue[r];
            const Rubric& actual = data.catalogue[r];
            ASSERT_EQ(actual.UnitCount(), expected.UnitCount())
                << data.language << " " << ToUtf8(RubricCode[r]);
            for (int i = 0; i < actual.UnitCount(); ++i) {
                const UnitDef& a = actual.UnitAt(i);
                const UnitDef& e = expected.UnitAt(i);
                EXPECT_TRUE(a.FromBase() == e.FromBase() && a.ToBase() == e.ToBase() &&
                            a.Extra() == e.Extra())
                    << data.language << " " << ToUtf8(a.Name()) << " differs from "
                    << ToUtf8(e.Name());
            }
        }
        EXPECT_EQ(data.catalogue[kCustomRubric].UnitCount(), 0) << data.language;
    }
}

// Names that could easily land on a neighbouring unit: each must sit where its
// English counterpart sits.
TEST_F(UnitDataTest, TranslatedNamesBelongToTheirUnits) {
    struct Pair {
        const char* language;
        const char16_t* rubric;
        const char16_t* name;
        const char16_t* english;
    };
    const Pair pairs[] = {
        // Currencies named from ICU's display names.
        {"french", u"CNY", u"Taka bangladeshi", u"Bangladeshi Taka"},
        {"french", u"CNY", u"Dông vietnamien", u"Vietnamese Dong"},
        {"french", u"CNY", u"Naira nigérian", u"Nigerian Naira"},
        {"german", u"CNY", u"Bangladesch-Taka", u"Bangladeshi Taka"},
        {"german", u"CNY", u"Vietnamesischer Dong", u"Vietnamese Dong"},
        {"german", u"CNY", u"Nigerianischer Naira", u"Nigerian Naira"},
        {"spanish", u"CNY", u"Taka", u"Bangladeshi Taka"},
        {"spanish", u"CNY", u"Dong", u"Vietnamese Dong"},
        {"spanish", u"CNY", u"Naira", u"Nigerian Naira"},
        {"italian", u"CNY", u"Taka bangladese", u"Bangladeshi Taka"},
        {"italian", u"CNY", u"Dong vietnamita", u"Vietnamese Dong"},
        {"italian", u"CNY", u"Naira nigeriana", u"Nigerian Naira"},
        {"dutch", u"CNY", u"Bengalese taka", u"Bangladeshi Taka"},
        {"dutch", u"CNY", u"Vietnamese dong", u"Vietnamese Dong"},
        {"dutch", u"CNY", u"Nigeriaanse naira", u"Nigerian Naira"},
        {"portuguese", u"CNY", u"Taka bengali", u"Bangladeshi Taka"},
        {"portuguese", u"CNY", u"Dong vietnamita", u"Vietnamese Dong"},
        {"portuguese", u"CNY", u"Naira nigeriana", u"Nigerian Naira"},
        {"french", u"LEN", u"Pouce", u"Inch"},
        {"french", u"LEN", u"Pied", u"Foot"},
        {"french", u"LEN", u"Mille", u"Mile"},
        {"french", u"LEN", u"Mille marin", u"Nautical mile"},
        {"french", u"VOL", u"Quart US", u"US quart"},
        {"french", u"VOL", u"Quart impérial", u"Imperial quart"},
        {"french", u"VOL", u"Cuillère à soupe US", u"US tablespoon"},
        {"french", u"VOL", u"Cuillère à café métrique", u"Metric teaspoon"},
        {"french", u"MAS", u"Once", u"Ounce"},
        {"french", u"MAS", u"Once troy", u"Troy ounce"},
        {"french", u"MAS", u"Livre", u"Pound"},
        {"french", u"MAS", u"Tonne courte", u"Short ton"},
        {"french", u"PWR", u"Cheval-vapeur (ch)", u"Horsepower (metric)"},
        {"french", u"PWR", u"Horsepower mécanique (hp)", u"Horsepower (mechanical)"},
        {"french", u"ANG", u"Grade", u"Gradian"},
        {"french", u"CPR", u"Octet", u"Byte"},
        {"french", u"CPR", u"Kilooctet", u"Kilobyte"},
        {"french", u"CPR", u"Kibioctet", u"Kibibyte"},
        {"french", u"CON", u"Milles par gallon US", u"Miles per US gallon"},
        {"german", u"LEN", u"Zoll", u"Inch"},
        {"german", u"LEN", u"Fuß", u"Foot"},
        {"german", u"LEN", u"Meile", u"Mile"},
        {"german", u"LEN", u"Seemeile", u"Nautical mile"},
        {"german", u"VOL", u"US-Quart", u"US quart"},
        {"german", u"VOL", u"Britisches Quart", u"Imperial quart"},
        {"german", u"MAS", u"Unze (avoirdupois)", u"Ounce"},
        {"german", u"MAS", u"Feinunze (Troy-Unze)", u"Troy ounce"},
        {"german", u"MAS", u"Pfund (avoirdupois)", u"Pound"},
        {"german", u"MAS", u"Doppelzentner", u"Quintal"},
        {"german", u"PSN", u"Physikalische Atmosphäre", u"Atmosphere"},
        {"german", u"PSN", u"Technische Atmosphäre", u"Technical atmosphere"},
        {"german", u"PWR", u"Pferdestärke (PS)", u"Horsepower (metric)"},
        {"german", u"PWR", u"Mechanische Pferdestärke (hp)", u"Horsepower (mechanical)"},
        {"german", u"ANG", u"Gon", u"Gradian"},
        {"german", u"ANG", u"Strich (NATO)", u"Mil (NATO)"},
        {"german", u"FCE", u"Pond", u"Gram-force"},
        {"german", u"FCE", u"Kilopond", u"Kilogram-force"},
        {"german", u"CPR", u"Kibibyte", u"Kibibyte"},
        {"german", u"CON", u"Meilen pro britische Gallone", u"Miles per imperial gallon"},
        {"spanish", u"LEN", u"Pulgada", u"Inch"},
        {"spanish", u"LEN", u"Milla náutica", u"Nautical mile"},
        {"spanish", u"VOL", u"Cuarto de galón EE. UU.", u"US quart"},
        {"spanish", u"MAS", u"Onza troy", u"Troy ounce"},
        {"spanish", u"MAS", u"Libra (métrica, 500 g)", u"Pound (metric, 500 g)"},
        {"spanish", u"PWR", u"Caballo de vapor (CV)", u"Horsepower (metric)"},
        {"spanish", u"ANG", u"Cuadrante (90°)", u"Quadrant (90°)"},
        {"spanish", u"ANG", u"Ángulo recto", u"Right angle"},
        {"italian", u"LEN", u"Pollice", u"Inch"},
        {"italian", u"LEN", u"Miglio nautico", u"Nautical mile"},
        {"italian", u"MAS", u"Libbra", u"Pound"},
        {"italian", u"MAS", u"Oncia troy", u"Troy ounce"},
        {"italian", u"PWR", u"Cavallo vapore (CV)", u"Horsepower (metric)"},
        {"italian", u"PWR", u"Cavallo vapore britannico (hp)", u"Horsepower (mechanical)"},
        {"italian", u"NRJ", u"Caloria alimentare (kcal, 4,184 kJ)",
         u"Food calorie (kcal, 4.184 kJ)"},
        {"dutch", u"LEN", u"Voet", u"Foot"},
        {"dutch", u"LEN", u"Zeemijl", u"Nautical mile"},
        {"dutch", u"MAS", u"Pond (500 g)", u"Pound (metric, 500 g)"},
        {"dutch", u"MAS", u"Pound (avoirdupois)", u"Pound"},
        {"dutch", u"MAS", u"Ton (1000 kg)", u"Tonne"},
        {"dutch", u"MAS", u"Short ton (Amerikaanse ton)", u"Short ton"},
        {"dutch", u"MAS", u"Hectogram (ons)", u"Hectogram"},
        {"dutch", u"PWR", u"Paardenkracht (pk)", u"Horsepower (metric)"},
        {"portuguese", u"LEN", u"Polegada", u"Inch"},
        {"portuguese", u"LEN", u"Milha náutica", u"Nautical mile"},
        {"portuguese", u"VOL", u"Quarto de galão americano", u"US quart"},
        {"portuguese", u"MAS", u"Libra", u"Pound"},
        {"portuguese", u"MAS", u"Onça troy", u"Troy ounce"},
        {"portuguese", u"PWR", u"Cavalo-vapor (cv)", u"Horsepower (metric)"},
        {"portuguese", u"CON", u"Milhas por galão americano", u"Miles per US gallon"},
    };
    for (const Pair& pair : pairs) {
        const auto language =
            std::find_if(Languages().begin(), Languages().end(),
                         [&](const auto& d) { return d.language == pair.language; });
        ASSERT_NE(language, Languages().end());
        const int r = FindRubricIndex(pair.rubric).value();
        const Rubric& local = language->catalogue[r];
        const Rubric& reference = English().catalogue[r];
        const UnitDef* unit = FindUnit(local, pair.name);
        const UnitDef* englishUnit = FindUnit(reference, pair.english);
        ASSERT_TRUE(unit && englishUnit) << ToUtf8(pair.name) << " / " << ToUtf8(pair.english);
        EXPECT_EQ(unit - local.units.data(), englishUnit - reference.units.data())
            << pair.language << " " << ToUtf8(pair.name);
    }
}

TEST_F(UnitDataTest, NamesAreUniqueWithinARubricWhateverTheirCase) {
    for (const LanguageData& data : Languages()) {
        for (int r = 0; r < kRubricCount; ++r) {
            std::map<std::u16string, std::u16string> seen;
            for (const UnitDef& unit : data.catalogue[r].units) {
                EXPECT_FALSE(unit.Name().empty()) << data.language;
                const auto [earlier, inserted] =
                    seen.emplace(FoldUnicodeCase(unit.Name()), unit.Name());
                EXPECT_TRUE(inserted) << data.language << " " << ToUtf8(unit.Name()) << " and "
                                      << ToUtf8(earlier->second);
            }
        }
    }
}

// Splits a rubric text the way the catalogue builder does: at any run of ';',
// CR and LF.
std::vector<std::string> SplitRubricText(const std::string& text) {
    std::vector<std::string> fields;
    size_t start = 0;
    while ((start = text.find_first_not_of(";\r\n", start)) != std::string::npos) {
        const size_t end = text.find_first_of(";\r\n", start);
        fields.push_back(text.substr(start, end - start));
        start = end;
    }
    return fields;
}

TEST_F(UnitDataTest, EverySubRubricHasItsUnitsAndOneBaseUnit) {
    for (const LanguageData& data : Languages()) {
        for (int r = 0; r < kRubricCount; ++r) {
            const auto fields =
                SplitRubricText(defgen::FindLanguageText(data.texts, 5100 + r).value_or(""));
            ASSERT_FALSE(fields.empty()) << data.language << " has no name for rubric " << r;
            const int subRubrics = static_cast<int>(fields.size()) - 1;
            const Rubric& rubric = data.catalogue[r];
            if (r == kCustomRubric)
                continue;
            // Group the units: sub-rubric index, or -1 for a rubric without any.
            std::map<int, std::pair<int, int>> unitsAndBases;
            for (const UnitDef& unit : rubric.units) {
                int group = -1;
                if (subRubrics > 0) {
                    const auto index = unit.SubRubricIndex();
                    const bool valid =
                        unit.Extra().size() == 1 && index && *index >= 0 && *index < subRubrics;
                    EXPECT_TRUE(valid) << data.language << " " << ToUtf8(unit.Name()) << " extra \""
                                       << ToUtf8(unit.Extra()) << "\"";
                    group = index.value_or(-1);
                } else if (r != kCurrencyRubric) {
                    EXPECT_TRUE(unit.Extra().empty())
                        << data.language << " " << ToUtf8(unit.Name());
                }
                ++unitsAndBases[group].first;
                unitsAndBases[group].second += IsBaseUnit(unit);
            }
            const int groups = std::max(subRubrics, 1);
            for (int g = 0; g < groups; ++g) {
                const auto& [units, bases] = unitsAndBases[subRubrics > 0 ? g : -1];
                EXPECT_GT(units, 1) << data.language << " " << fields[0] << " sub-rubric " << g;
                EXPECT_EQ(bases, 1) << data.language << " " << fields[0] << " sub-rubric " << g;
            }
        }
    }
}

TEST_F(UnitDataTest, CurrenciesCarryTheirCodeAndADefaultRate) {
    const Rubric& currencies = English().catalogue[kCurrencyRubric];
    std::set<std::u16string> codes;
    for (const UnitDef& unit : currencies.units) {
        const std::u16string code(unit.Extra());
        const bool upperCase =
            code.size() == 3 && std::all_of(code.begin(), code.end(),
                                            [](char16_t c) { return c >= u'A' && c <= u'Z'; });
        EXPECT_TRUE(upperCase) << ToUtf8(unit.Name()) << " code \"" << ToUtf8(code) << "\"";
        EXPECT_TRUE(codes.insert(code).second) << "code used twice: " << ToUtf8(code);
        if (code == u"EUR") {
            EXPECT_TRUE(IsBaseUnit(unit));
            EXPECT_EQ(ConvertEntry(u"-1234.5", unit, unit), -1234.5);
            continue;
        }
        // The manual rates dialog reads the default rate from the third character
        // of toBase; applying a stored rate writes both formulas in this shape.
        const std::string toBase = ToUtf8(unit.ToBase());
        const std::string rate = toBase.substr(std::min<size_t>(2, toBase.size()));
        EXPECT_EQ(toBase, "$*" + rate) << ToUtf8(unit.Name());
        EXPECT_EQ(ToUtf8(unit.FromBase()), "$/" + rate) << ToUtf8(unit.Name());
        double value = 0;
        const auto [end, error] = std::from_chars(rate.data(), rate.data() + rate.size(), value);
        EXPECT_TRUE(error == std::errc() && end == rate.data() + rate.size() && value > 0)
            << ToUtf8(unit.Name()) << " rate \"" << rate << "\"";
    }
    for (const char16_t* code :
         {u"EUR", u"USD", u"JPY", u"BGN", u"CZK", u"DKK", u"GBP", u"HUF", u"PLN", u"RON", u"SEK",
          u"CHF", u"ISK", u"NOK", u"TRY", u"AUD", u"BRL", u"CAD", u"CNY", u"HKD", u"IDR", u"ILS",
          u"INR", u"KRW", u"MXN", u"MYR", u"NZD", u"PHP", u"SGD", u"THB", u"ZAR", u"BDT", u"VND",
          u"NGN", u"ARS", u"UAH", u"PKR", u"EGP", u"KZT", u"LKR", u"KES", u"VES", u"BYN", u"MRU"})
        EXPECT_TRUE(codes.count(code)) << "no currency " << ToUtf8(code);
    // The old codes of redenominated currencies are not kept beside the new ones.
    for (const char16_t* code : {u"VEF", u"BYR", u"SLL", u"ANG", u"MRO", u"STD", u"ZWL"})
        EXPECT_FALSE(codes.count(code)) << "old code " << ToUtf8(code);
}

TEST_F(UnitDataTest, BuiltInRatesComeFromTheUnTableOfOneDay) {
    // Units per US dollar effective 1 October 2026, one dollar being 0.882 euros:
    // a default is 0.882 / units per dollar to 6 significant digits.
    const Rubric& currencies = English().catalogue[kCurrencyRubric];
    const std::pair<const char16_t*, double> quotes[] = {{u"BDT", 122.465}, {u"VND", 25969},
                                                         {u"NGN", 1329.98}, {u"KWD", 0.305},
                                                         {u"JPY", 157.48},  {u"IRR", 1684168.704}};
    for (const auto& [code, perDollar] : quotes) {
        SCOPED_TRACE(ToUtf8(code));
        const auto unit = std::find_if(currencies.units.begin(), currencies.units.end(),
                                       [&](const UnitDef& u) { return u.Extra() == code; });
        ASSERT_NE(unit, currencies.units.end());
        EXPECT_NEAR(ConvertEntry(u"1", *unit, currencies.units.front()).value_or(0),
                    0.882 / perDollar, 0.882 / perDollar * 5e-6);
    }
}

TEST_F(UnitDataTest, TheLoaderReadsEveryLineWhole) {
    for (const LanguageData& data : Languages()) {
        const std::string bytes = ReadBytes(data.file);
        ASSERT_EQ(bytes.size() % 2, 0u) << data.language;
        ASSERT_GE(bytes.size(), 2u);
        EXPECT_FALSE(bytes[0] == '\xFF' && bytes[1] == '\xFE') << data.language << " has a BOM";
        std::u16string text;
        for (size_t i = 0; i < bytes.size(); i += 2) {
            text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                                 static_cast<unsigned char>(bytes[i + 1]) << 8));
        }
        int unitLines = 0;
        size_t start = 0;
        while (start < text.size()) {
            const size_t end = std::min(text.find(u'\n', start), text.size() - 1);
            EXPECT_LE(end + 1 - start, kDefinitionLineUnits) << data.language;
            unitLines += text[start] != u'*' && text[start] != u'\n';
            start = end + 1;
        }
        int units = 0;
        for (const Rubric& rubric : data.catalogue.Rubrics())
            units += rubric.UnitCount();
        EXPECT_EQ(units, unitLines) << data.language;
    }
}

// The units of formulas.tsv with their symbols from symbols.tsv, in table order.
struct SymbolRow {
    std::string key;
    int rubric = -1;
    int position = -1;           // among the rubric's units, as every definitions file lists them
    bool inSymbolsTable = false; // the key has a line in symbols.tsv
    std::vector<std::u16string> symbols;
    std::string reason; // why a unit has none
};

std::vector<std::vector<std::string_view>> TableRows(const std::string& text) {
    std::vector<std::vector<std::string_view>> rows;
    std::string_view rest = text;
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        auto& columns = rows.emplace_back();
        while (true) {
            const size_t tab = line.find('\t');
            columns.push_back(line.substr(0, tab));
            if (tab == std::string_view::npos)
                break;
            line.remove_prefix(tab + 1);
        }
    }
    return rows;
}

const std::vector<SymbolRow>& SymbolRows() {
    static const std::vector<SymbolRow> rows = [] {
        static const std::string formulas = ReadBytes(kLanguagesDir / "units" / "formulas.tsv");
        static const std::string symbols = ReadBytes(kLanguagesDir / "units" / "symbols.tsv");
        std::vector<SymbolRow> result;
        std::map<std::string, size_t> byKey;
        int positions[kRubricCount] = {};
        for (const auto& columns : TableRows(formulas)) {
            SymbolRow& row = result.emplace_back();
            row.key = std::string(columns.at(1));
            row.rubric = FindRubricIndex(FromUtf8(columns[0])).value_or(-1);
            row.position = row.rubric >= 0 ? positions[row.rubric]++ : -1;
            byKey[row.key] = result.size() - 1;
        }
        for (const auto& columns : TableRows(symbols)) {
            const auto found = byKey.find(std::string(columns.at(0)));
            if (found == byKey.end()) {
                ADD_FAILURE() << "symbols.tsv names an unknown key " << columns[0];
                continue;
            }
            SymbolRow& row = result[found->second];
            EXPECT_FALSE(row.inSymbolsTable) << row.key << " has two lines";
            row.inSymbolsTable = true;
            if (columns.size() >= 2 && columns[1] == "none") {
                row.reason = columns.size() == 3 ? std::string(columns[2]) : std::string();
                continue;
            }
            for (size_t i = 1; i < columns.size(); ++i)
                row.symbols.push_back(FromUtf8(columns[i]));
        }
        return result;
    }();
    return rows;
}

TEST_F(UnitDataTest, EveryUnitHasASymbolOrSaysWhyNot) {
    for (const SymbolRow& row : SymbolRows()) {
        ASSERT_GE(row.rubric, 0) << row.key;
        EXPECT_TRUE(row.inSymbolsTable) << row.key << " has no line in symbols.tsv";
        const bool reasoned = row.reason.find_first_not_of(' ') != std::string::npos;
        EXPECT_NE(!row.symbols.empty(), reasoned)
            << row.key << ": either symbols or \"none\" with a reason";
        for (const std::u16string& symbol : row.symbols) {
            EXPECT_TRUE(!symbol.empty() && symbol.size() <= kMaxUnitSymbolLength &&
                        symbol.front() != u' ' && symbol.back() != u' ')
                << row.key << " symbol \"" << ToUtf8(symbol) << "\"";
        }
    }
}

TEST_F(UnitDataTest, ASymbolNamesOneUnitOfItsRubricInEveryLanguage) {
    std::map<std::pair<int, std::u16string>, std::string> owner;
    for (const SymbolRow& row : SymbolRows()) {
        for (const std::u16string& symbol : row.symbols) {
            const auto [earlier, inserted] = owner.emplace(std::pair{row.rubric, symbol}, row.key);
            EXPECT_TRUE(inserted) << ToUtf8(symbol) << " names " << row.key << " and "
                                  << earlier->second;
        }
    }
    // Typed without its letter case, a symbol must not read as another unit's name.
    for (const LanguageData& data : Languages()) {
        for (const SymbolRow& row : SymbolRows()) {
            const Rubric& rubric = data.catalogue[row.rubric];
            for (const std::u16string& symbol : row.symbols) {
                const std::u16string folded = FoldUnicodeCase(symbol);
                for (int i = 0; i < rubric.UnitCount(); ++i) {
                    EXPECT_TRUE(i == row.position ||
                                FoldUnicodeCase(rubric.UnitAt(i).Name()) != folded)
                        << data.language << ": the symbol \"" << ToUtf8(symbol) << "\" of "
                        << row.key << " is the name of another unit";
                }
            }
        }
    }
}

TEST_F(UnitDataTest, TheSymbolsFileGivesEveryLanguagesUnitsTheSymbolsOfTheirKeys) {
    const std::filesystem::path file = kProgramDir / PathFromText(kUnitSymbolsFileName);
    for (const LanguageData& data : Languages()) {
        UnitCatalogue catalogue = data.catalogue;
        int expected = 0;
        for (const SymbolRow& row : SymbolRows())
            expected += !row.symbols.empty();
        EXPECT_EQ(LoadUnitSymbolsFile(catalogue, file), expected) << data.language;
        for (const SymbolRow& row : SymbolRows()) {
            const auto symbols = catalogue[row.rubric].SymbolsAt(row.position);
            EXPECT_EQ(std::vector<std::u16string>(symbols.begin(), symbols.end()), row.symbols)
                << data.language << " " << row.key;
            for (const std::u16string& symbol : row.symbols)
                EXPECT_EQ(catalogue[row.rubric].FindSymbol(symbol), row.position)
                    << data.language << " " << ToUtf8(symbol);
        }
    }
}

// The conversion screen's second line: its units are told by their symbols, which
// must keep falling on the same units and splitting in every language.
TEST_F(UnitDataTest, TheCompoundFormsFallOnTheirUnitsAndSplitInEveryLanguage) {
    const std::map<std::string, std::u16string_view> expected = {
        {"foot", u"ft+in"},  {"inch", u"ft+in"},   {"yard", u"ft+in"},     {"pound", u"st+lb"},
        {"stone", u"st+lb"}, {"hour", u"h+min+s"}, {"minute", u"h+min+s"}, {"degree", u"°+′+″"},
    };
    const std::filesystem::path file = kProgramDir / PathFromText(kUnitSymbolsFileName);
    for (const LanguageData& data : Languages()) {
        UnitCatalogue catalogue = data.catalogue;
        LoadUnitSymbolsFile(catalogue, file);
        std::map<std::string, std::u16string_view> found;
        for (const SymbolRow& row : SymbolRows()) {
            const Rubric& rubric = catalogue[row.rubric];
            const std::u16string_view target = DefaultCompoundFor(rubric, row.position);
            if (target.empty())
                continue;
            found[row.key] = target;
            EXPECT_TRUE(CompoundPartsFor(rubric, target)) << data.language << " " << row.key;
        }
        EXPECT_EQ(found, expected) << data.language;
    }
}

TEST_F(UnitDataTest, ACurrencysFirstSymbolIsItsIsoCode) {
    const Rubric& currencies = English().catalogue[kCurrencyRubric];
    for (const SymbolRow& row : SymbolRows()) {
        if (row.rubric != kCurrencyRubric)
            continue;
        ASSERT_FALSE(row.symbols.empty()) << row.key;
        EXPECT_EQ(row.symbols.front(), currencies.UnitAt(row.position).Extra()) << row.key;
    }
}

} // namespace
} // namespace kvx
