#pragma once
// The program's version block: one place for the numbers and texts that the
// About box, --version and the file properties show. Texts are UTF-8.

#define TESSIK_VERSION_MAJOR 1
#define TESSIK_VERSION_MINOR 0
#define TESSIK_VERSION_PATCH 0
#define TESSIK_VERSION_BUILD 1

#define TESSIK_VERSION "1.0.0.1"
#define TESSIK_FILE_VERSION_TEXT "1, 0, 0, 1"
#define TESSIK_PRODUCT_VERSION_TEXT "1, 0, 0, 1"
#define TESSIK_COMPANY_NAME ""
#define TESSIK_FILE_DESCRIPTION "Tessik MFC ｱﾌﾟﾘｹｰｼｮﾝ"
#define TESSIK_INTERNAL_NAME "Tessik"
#define TESSIK_LEGAL_TRADEMARKS ""
#define TESSIK_ORIGINAL_FILENAME "Tessik.EXE"
#define TESSIK_PRODUCT_NAME "Tessik ｱﾌﾟﾘｹｰｼｮﾝ"
// Japanese, Unicode string table.
#define TESSIK_VERSION_TRANSLATION "041104B0"
