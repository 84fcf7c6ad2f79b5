/*
 * Matches a command line against the options added beforehand and lays out the help from the same
 * table. Options are added first; parse() then fills the flags, values and arguments that the
 * accessors answer from, and each further parse() starts these afresh. Errors are gathered while
 * parsing goes on to the end, and one of them is chosen last. The helpers at the top only wrap and
 * align the help's text.
 */
#include "tools/optionparser.h"

#include <algorithm>

namespace {

constexpr std::size_t LineEndColumn = 79;
constexpr std::size_t Indent = 2;
constexpr std::size_t WidestNameColumn = 50;

// The characters of UTF-8 text, for the columns of the help.
std::size_t characters(std::string_view text)
{
    // Continuation bytes of UTF-8 have the form 10xxxxxx and are not counted, so a letter of two
    // bytes takes one column.
    const auto starts = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; };
    return std::size_t(std::ranges::count_if(text, starts));
}

// text cut into lines at its spaces, as many words on each as fit: firstWidth characters on the
// first line, laterWidth on each after it.
std::vector<std::string_view> wrapped(std::string_view text, std::size_t firstWidth, std::size_t laterWidth)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t width = lines.empty() ? firstWidth : laterWidth;
        // The first word of a line is taken whatever its length, so a word wider than the line
        // stands alone uncut and the loop always moves on.
        std::size_t end = std::min(text.find(' ', start), text.size());
        while (end < text.size()) {
            const std::size_t wordEnd = std::min(text.find(' ', end + 1), text.size());
            // At a width of 5, "aa bb cc" gives "aa bb" (5 characters) and then "cc", since adding
            // the third word would make 8.
            if (characters(text.substr(start, wordEnd - start)) > width)
                break;
            end = wordEnd;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// One entry of the help: name in its column, the description wrapped beside it. The first line
// of a description holds one character less than the lines after it, as the help has always been
// laid out.
std::string entry(std::string_view name, std::size_t nameColumn, std::string_view description)
{
    const std::string indent(Indent, ' ');
    if (description.empty())
        return indent + std::string(name) + '\n';
    // With a name column of 20 this is 79 - 23 = 56, so later lines hold 57. The column is at most
    // 50, which keeps the unsigned result at 26 or more.
    const std::size_t width = LineEndColumn - (Indent + nameColumn + 1);
    std::string text;
    bool first = true;
    for (std::string_view line : wrapped(description, width, width + 1)) {
        std::string column(first ? name : std::string_view());
        // Taking the larger size keeps a name longer than its column whole; its description then
        // starts further right on that line.
        column.resize(std::max(nameColumn, column.size()), ' ');
        text += indent + column + ' ' + std::string(line) + '\n';
        first = false;
    }
    return text;
}

} // namespace

OptionParser::Id OptionParser::add(Option option)
{
    // The three vectors grow together, so one Id indexes the option, its flag and its values.
    options_.push_back(std::move(option));
    given_.push_back(false);
    values_.emplace_back();
    return options_.size() - 1;
}

void OptionParser::addArgument(std::string name, std::string description, std::string syntax)
{
    argumentHelp_.push_back({std::move(name), std::move(description), std::move(syntax)});
}

OptionParser::Id OptionParser::find(std::string_view name) const
{
    // Names are compared exactly, case included. If two options share a name, the one added first
    // is found.
    for (Id id = 0; id < options_.size(); ++id) {
        if (std::ranges::find(options_[id].names, name) != options_[id].names.end())
            return id;
    }
    return options_.size();
}

void OptionParser::takeValue(Id option, std::string_view argument, std::span<const std::string> arguments,
                             std::size_t& next)
{
    // Only the first "=" divides: "--set=a=b" gives the value "a=b", and "--set=" gives an empty
    // value, which still counts as given.
    const std::size_t assign = argument.find('=');
    if (options_[option].valueName.empty()) {
        if (assign != std::string_view::npos)
            valueError_ = "Unexpected value after '" + std::string(argument.substr(0, assign)) + "'.";
    } else if (assign != std::string_view::npos) {
        values_[option].emplace_back(argument.substr(assign + 1));
    } else if (next < arguments.size()) {
        // Moving next here moves the loop in parse(), so a value such as "--" or "-x" is not read
        // again as an option.
        values_[option].push_back(arguments[next++]);
    } else {
        valueError_ = "Missing value after '" + std::string(argument) + "'.";
    }
}

bool OptionParser::parse(std::span<const std::string> arguments)
{
    std::fill(given_.begin(), given_.end(), false);
    for (std::vector<std::string>& values : values_)
        values.clear();
    arguments_.clear();
    unknown_.clear();
    valueError_.clear();
    error_.clear();

    bool optionsEnded = false;
    for (std::size_t next = 0; next < arguments.size();) {
        const std::string& argument = arguments[next++];
        // The size test lets an empty argument and a lone "-" through as arguments, and makes
        // argument[1] below valid.
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            arguments_.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        const std::size_t dashes = argument[1] == '-' ? 2 : 1;
        // Without "=", find() answers npos and substr takes the whole argument.
        const std::string_view named = std::string_view(argument).substr(0, argument.find('='));
        const Id option = find(named.substr(dashes));
        // Nothing tells whether an unknown option takes a value, so the word after it is read on
        // its own. Only the first unknown name is kept.
        if (option == options_.size()) {
            if (unknown_.empty())
                unknown_ = named;
            continue;
        }
        // Set before the value is read, so isSet() is true even for an option whose value is
        // missing.
        given_[option] = true;
        takeValue(option, argument, arguments, next);
    }
    // An unknown option outranks a value error, wherever the two stand on the command line.
    if (!unknown_.empty())
        error_ = "unknown option " + unknown_;
    else
        error_ = valueError_;
    return error_.empty();
}

const std::string& OptionParser::value(Id option) const
{
    // The default also answers for an option that was given but got no value.
    return values_[option].empty() ? options_[option].defaultValue : values_[option].back();
}

std::string OptionParser::helpText(std::string_view program, std::string_view description) const
{
    std::string usage = "Usage: " + std::string(program);
    if (!options_.empty())
        usage += " [options]";
    for (const Argument& argument : argumentHelp_)
        usage += ' ' + argument.syntax;
    std::string text = usage + '\n';
    if (!description.empty())
        text += std::string(description) + '\n';
    text += '\n';

    std::vector<std::string> names;
    std::size_t longest = 0;
    for (const Option& option : options_) {
        std::string shown;
        for (const std::string& name : option.names)
            shown += (shown.empty() ? "" : ", ") + std::string(name.size() == 1 ? "-" : "--") + name;
        if (!option.valueName.empty())
            shown += " <" + option.valueName + '>';
        longest = std::max(longest, characters(shown));
        names.push_back(std::move(shown));
    }
    // That name has 19 characters, which makes the column 20 if it is the longest. Only the
    // options set the width; the arguments' names below use the same column.
    const std::size_t nameColumn = std::min(WidestNameColumn, longest + 1);
    if (!options_.empty())
        text += "Options:\n";
    for (std::size_t i = 0; i < options_.size(); ++i)
        text += entry(names[i], nameColumn, options_[i].description);
    if (!argumentHelp_.empty()) {
        if (!options_.empty())
            text += '\n';
        text += "Arguments:\n";
        for (const Argument& argument : argumentHelp_)
            text += entry(argument.name, nameColumn, argument.description);
    }
    return text;
}
