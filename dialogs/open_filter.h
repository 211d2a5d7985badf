// The open dialog's filter text: description and pattern pairs separated by "|", built from
// the format registry, and the small readings of it the dialog needs.
#pragma once
#include <string>
#include <utility>
#include <vector>

// "All graphics|" + every readable format's patterns, then one pair per readable format in
// registry order, then (withAvi) the AVI pair, then the additional pairs of extraFilter.
std::string BuildOpenFilter(bool withAvi, const std::string& extraFilter);

// One pair per format the registry can write, in registry order; no "all" entry, since a
// saved file needs one type.
std::string BuildSaveFilter();

// The (description, pattern) pairs of a filter text; a trailing lone description gets an
// empty pattern.
std::vector<std::pair<std::string, std::string>> FilterPairs(const std::string& filter);

// The pattern of the one-based index-th pair; empty when there is none.
std::string FilterPattern(const std::string& filter, int index);

// The default extension a pattern stands for: its first character dropped and the rest cut
// before the first ";" ("*.tif;*.tiff" gives ".tif").
std::string DefaultExtFromPattern(const std::string& pattern);
