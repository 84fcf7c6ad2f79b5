#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The options and arguments of a command line, and the help that lists them. The syntax:
//  - "--name" and "-name" name one option alike: a word after a single dash is a long name too
//    ("-rn" is the option "rn", not "-r -n"); "-" alone is an argument, and "--" ends the
//    options, everything after it being arguments;
//  - an option that takes a value takes it after "=" ("--level=9", "-o=out"), or else as the
//    next argument, whatever that holds ("--to -"); given more than once, it keeps each value and
//    the last one counts;
//  - an option that takes no value refuses one after "=".
// Texts are UTF-8; on POSIX systems an argument is taken as its bytes, whatever they are.
class OptionParser {
public:
    struct Option {
        std::vector<std::string> names = {}; // without dashes; the help shows a name of one letter with
                                             // one dash, a longer one with two
        std::string description = {};
        std::string valueName = {};    // the value the option takes, as the help names it; empty for none
        std::string defaultValue = {}; // what value() answers when the option is not given
    };
    // An option, numbered as added.
    using Id = std::size_t;

    Id add(Option option);
    // An argument as the help lists it, its syntax in the usage line ("[OUTPUT]").
    void addArgument(std::string name, std::string description, std::string syntax);

    // Reads arguments (the program's name left out). False when something is wrong with them:
    // error() says what.
    bool parse(std::span<const std::string> arguments);
    // What was wrong: "unknown option --fast" for the first argument naming no option (with its
    // dashes, without a value after "="); otherwise, of the options given a value they take none
    // of or left without the value they take, the last one: "Unexpected value after '--quiet'.",
    // "Missing value after '--level'.".
    const std::string& error() const { return error_; }

    bool isSet(Id option) const { return given_[option]; }
    // The last value given, else the option's default.
    const std::string& value(Id option) const;
    // Every value given, in order.
    const std::vector<std::string>& values(Id option) const { return values_[option]; }
    const std::vector<std::string>& arguments() const { return arguments_; }

    // The help: "Usage: PROGRAM [options] ARGUMENTS...", the description, then the options and
    // the arguments, each name in a column one wider than the longest name (at most 50) and its
    // description beside it, wrapped at its spaces to end by the 79th column.
    std::string helpText(std::string_view program, std::string_view description) const;

private:
    struct Argument {
        std::string name;
        std::string description;
        std::string syntax;
    };

    // The option named name, or none (options_.size()).
    Id find(std::string_view name) const;
    // Takes an option's value from after "=" or from the next argument (arguments[next], next then
    // moved past it), or notes in valueError_ why it cannot.
    void takeValue(Id option, std::string_view argument, std::span<const std::string> arguments,
                   std::size_t& next);

    std::vector<Option> options_;
    std::vector<Argument> argumentHelp_;
    std::vector<bool> given_;
    std::vector<std::vector<std::string>> values_;
    std::vector<std::string> arguments_;
    std::string unknown_;
    std::string valueError_;
    std::string error_;
};
