#pragma once

// The rules shown under "help_text", one rich text per language; arrays so that they are ready
// before any dynamic initialisation could ask for the table.
extern const char HELP_TEXT_GERMAN[];
extern const char HELP_TEXT_ENGLISH[];
// The French map carries an English text: there is no French wording of the rules.
extern const char HELP_TEXT_FRENCH[];
extern const char HELP_TEXT_RUSSIAN[];
