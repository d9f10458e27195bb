/*
 * Gives one four-part version as separate numbers and again as text, with descriptive strings
 * beside it.
 */
#pragma once
// A version block of the fixture's own.
#define TESSIK_VERSION_MAJOR 9
#define TESSIK_VERSION_MINOR 8
#define TESSIK_VERSION_PATCH 7
#define TESSIK_VERSION_BUILD 6
// Not built from the numbers above; changing one means editing both texts too.
#define TESSIK_FILE_VERSION_TEXT "9, 8, 7, 6"
#define TESSIK_PRODUCT_VERSION_TEXT "9, 8, 7, 6"
// The escaped quotes belong to the value: Fixture "Co".
#define TESSIK_COMPANY_NAME "Fixture \"Co\""
#define TESSIK_FILE_DESCRIPTION "fixture"
#define TESSIK_INTERNAL_NAME "fixture"
#define TESSIK_LEGAL_TRADEMARKS ""
#define TESSIK_ORIGINAL_FILENAME "fixture.exe"
#define TESSIK_PRODUCT_NAME "fixture"
#define TESSIK_VERSION_TRANSLATION "040904B0"
