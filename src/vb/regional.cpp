/*
 * Builds the United States preset and holds the single process-wide settings instance that every
 * conversion reads.
 */
#include "vb/regional.h"

namespace vb {

// Fields not set here keep the struct defaults: amWord, pmWord and currencyDigits stay "AM", "PM"
// and 2.
RegionalSettings RegionalSettings::UnitedStates() {
  RegionalSettings s;
  s.decimal = '.';
  s.thousands = ',';
  s.dateSeparator = '/';
  s.timeSeparator = ':';
  s.dayFirst = false;
  s.trueWord = "True";
  s.falseWord = "False";
  s.yesWord = "Yes";
  s.noWord = "No";
  s.onWord = "On";
  s.offWord = "Off";
  s.currencySymbol = "$";
  s.currencyPositive = 0;
  s.currencyNegative = 0;
  s.shortDate = "m/d/yyyy";
  s.longDate = "dddd\", \"mmmm dd\", \"yyyy";
  s.longTime = "h:mm:ss AMPM";
  s.mediumTime = "hh:mm AMPM";
  s.shortTime = "hh:mm";
  s.monthNames = {"January", "February", "March",     "April",   "May",      "June",
                  "July",    "August",   "September", "October", "November", "December"};
  s.monthAbbrevs = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  s.dayNames = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  s.dayAbbrevs = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  return s;
}

RegionalSettings& Regional() {
  // Constructed on first call with the Brazilian defaults. Later assignments through the reference
  // are seen by every caller.
  static RegionalSettings settings;
  return settings;
}

}  // namespace vb
