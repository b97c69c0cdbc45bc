/*
 * Holds the explorer components' texts in five fixed tables, plus one current set that the
 * components read through ExplorerTexts. The current set starts as a copy of the English table.
 * LoadTreeTexts and LoadListTexts each copy only their own list of fields from the table
 * LanguageTexts picks, so fields in both lists take the language of whichever load ran last.
 * ResolveLanguage turns lnSysDefault into a concrete language from a numeric id, which
 * UserDefaultLanguageId derives from the locale environment variables.
 */
#include "setup/Language.h"

#include <cstdlib>
#include <string_view>

namespace {

using T = TExplorerTexts;
// Put before texts that open a quoted name, such as the folder heading.
const std::string Q = "\"";

// The values are positional: each table must keep TExplorerTexts' field order, or texts land in
// the wrong fields.
const T kEnglish{"Drive ", "Folder " + Q, "ERROR - ", " file ", "From  : ", "To     : ", "Cancel",
    "Browse", "ERROR - Can't ", "Please specify a directory", "Not a valid Drive ID",
    "There is no disk in Drive or Drive is not ready", "already exists !",
    "Error - Invalid Directory Name", "Do you want to rename the selected folder",
    "Can't add drives", "New Folder", "Folder Name contains invalid characters", "not found",
    "File operation failed", "It's ReadOnly", "No file(s) selected", "Send to any folder",
    "Please enter the send_to path", "Error - PersistFile.Save failed", "TREE SIZE",
    "and all its Sub-Folders ", "Move \"%s\" to the trash?", "Move these %d items to the trash?",
    "The folder \"%s\" could not be read whole.", "Incomplete: %d folder(s) could not be read"};

const T kFrench{"드라이브 ", "폴더 " + Q, "에러 - ", " 파일  ", "From  : ", "To    : ", "취소",
    "탐색", "에러 불가능합니다", "디렉토리를 선택하세요", "적절하지 못한 드라이브 아이디입니다",
    "드라이브에 디스크를 넣으세요", "존재합니다", "적절치 못한 디렉토리 이름입니다",
    "선택한 폴더의 이름을 바꾸기를 원합니까?", "드라이브를 추가할수 없습니다", "새 폴더",
    "폴더이름에 사용할수 없는 문자가 들어갔습니다", "찾지 못했습니다", "파일 처리 실패",
    "읽기전용입니다", "파일이 선택되지 않았습니다", "다른폴더에 보내세요", "경로를 적으세요",
    "저장실패", "Tree 크기", "과 모든 서브폴더", "\"%s\"을(를) 휴지통으로 옮길까요?",
    "항목 %d개를 휴지통으로 옮길까요?", "폴더 \"%s\"을(를) 다 읽지 못했습니다.",
    "합계가 모자랄 수 있습니다: 읽지 못한 폴더 %d개"};

const T kGerman{"Laufwerk ", "Ordner " + Q, "Fehler - ", Q + " ist fehlgeschlagen mit Datei ",
    "Von  : ", "Nach : ", "&Abbrechen", "Ordner &w?len", "Fehler - Dateioperation " + Q,
    "Bitte w?len Sie ein Verzeichnis:", "Keine g?tige Laufwerksbezeichnung!",
    "Kein Datentr?er im Laufwerk oder Laufwerk nicht bereit!", " existiert bereits!",
    "Fehler - Ung?tiger Verzeichnisname:", "Wollen Sie den markierten Ordner umbenennen",
    "Hinzuf?en von Laufwerken nicht m?lich!", "Neuer Ordner", "Ordnername enth?t ung?tige Zeichen!",
    " nicht gefunden!", "Dateioperation ist fehlgeschlagen!", "Die Datei ist schreibgesch?zt!",
    "Keine Datei(en) markiert!", "An Ordner senden...",
    "Bitte geben Sie den Zielpfad ein:", "Verkn?fung konnte nicht erstellt werden!", "BAUMGR祿E",
    "und alle untergeordneten Ordner ", "\"%s\" in den Papierkorb verschieben?",
    "Diese %d Elemente in den Papierkorb verschieben?",
    "Der Ordner \"%s\" konnte nicht vollständig gelesen werden.",
    "Unvollständig: %d Ordner konnten nicht gelesen werden"};

const T kSpanish{"Unidad ", "Carpeta " + Q, "ERROR - ", " el fichero  ",
    "De  : ", "A     : ", "Cancelar", "Explorar", "ERROR - No se puede ",
    "Por favor especifique un directorio", "No es una letra de unidad v?ida",
    "No hay disco en la unidad o la unidad no est?preparada.", Q + " ya existe !",
    "Error - nombre de carpeta no v?ido", "Quiere renombrar la carpeta seleccionada",
    "No se pueden a?dir unidades", "Nueva carpeta",
    "El nombre de la carpeta contiene caracteres inv?idos.", "no encontrado",
    "La operaci? con el fichero ha fallado", "Es de s?o lectura",
    "No hay fichero(s) seleccionado(s)", "Enviar a carpeta",
    "Por favor intruduzca la carpeta donde enviar", "Error - PersistFile.Save fall?",
    "TAMA? DEL 핾BOL", "y todas sus subcarpetas ", "¿Mover \"%s\" a la papelera?",
    "¿Mover estos %d elementos a la papelera?", "No se pudo leer entera la carpeta \"%s\".",
    "Incompleto: no se pudieron leer %d carpeta(s)"};

const T kPortuguese{"Unidade ", "Pasta " + Q, "ERRO - ", " arquivo  ",
    "De  : ", "Para     : ", "Cancelar", "Explorar", "ERRO - imposs?el ",
    "Por favor especifique uma pasta", "N? ?uma letra de unidade v?ida",
    "N? h?um disco na unidade ou a unidade n? est?preparada.", " j?existe !",
    "Erro - Nome da pasta n? ?v?ido", "Deseja renomear a pasta selecionada",
    "N? ?poss?el adicionar unidades", "Nova pasta", "o nome da pasta cont? caracteres inv?idos.",
    "n? encontrado", "Opera豫o com arquivos falhou", "Somente para leitura",
    "N? h?pasta(s) selecionada(s)", "Enviar para a pasta",
    "Por favor digite caminho da pasta de destino", "Erro - PersistFile.Save falhou",
    "Tamanho do diret?io", "e todas as sub-pastas ", "Mover \"%s\" para a lixeira?",
    "Mover estes %d itens para a lixeira?", "Não foi possível ler toda a pasta \"%s\".",
    "Incompleto: não foi possível ler %d pasta(s)"};

// A mutable copy, made from kEnglish on first call. Every Load writes into it and ExplorerTexts
// returns it.
T& Current()
{
    static T texts = kEnglish;
    return texts;
}

using Field = std::string T::*;

// The texts the folder tree loads, and those the file list loads.
constexpr Field kTreeFields[] = {&T::DriveHeading, &T::FolderHeading, &T::ErrorPrefix, &T::FileWord,
    &T::FromLabel, &T::ToLabel, &T::CannotPrefix, &T::SpecifyDirectory, &T::InvalidDriveId,
    &T::DriveNotReady, &T::AlreadyExists, &T::InvalidDirName, &T::RenameQuestion,
    &T::CannotAddDrives, &T::NewFolderName, &T::InvalidChars, &T::NotFound, &T::OperationFailed,
    &T::TreeSizeTitle, &T::AllSubFolders, &T::TrashOne, &T::TrashMany, &T::FolderNotRead,
    &T::TreeSizeIncomplete};
// Fields in both lists, such as ErrorPrefix, FileWord, TrashOne and FolderNotRead, are overwritten
// by either load.
constexpr Field kListFields[] = {&T::ErrorPrefix, &T::FileWord, &T::CancelCaption,
    &T::BrowseCaption, &T::CannotPrefix, &T::SpecifyDirectory, &T::InvalidDriveId,
    &T::DriveNotReady, &T::AlreadyExists, &T::NewFolderName, &T::IsReadOnly, &T::NoFileSelected,
    &T::SendToAnyFolder, &T::EnterSendToPath, &T::ShortcutSaveFailed, &T::TrashOne, &T::TrashMany,
    &T::FolderNotRead};

// N comes from the array's size, so adding a field to a list needs no other change. Each field is
// copied through its member pointer.
template <size_t N> void Load(const Field (&fields)[N], TLanguage language)
{
    const T& from = LanguageTexts(language);
    for (Field f : fields) Current().*f = from.*f;
}

}  // namespace

const TExplorerTexts& LanguageTexts(TLanguage language)
{
    // lnEnglish, an unresolved lnSysDefault and any other value all get the English table.
    switch (language) {
    case lnFrench:
        return kFrench;
    case lnGerman:
        return kGerman;
    case lnSpanish:
        return kSpanish;
    case lnPortuguese:
        return kPortuguese;
    default:
        return kEnglish;
    }
}

const TExplorerTexts& ExplorerTexts() { return Current(); }

void LoadTreeTexts(TLanguage language) { Load(kTreeFields, language); }

void LoadListTexts(TLanguage language) { Load(kListFields, language); }

TLanguage ResolveLanguage(TLanguage language, int languageId)
{
    if (language != lnSysDefault) return language;
    // Only the low ten bits choose the language; for example, 0x407 masks to 7 and gives German.
    // The cases are the values UserDefaultLanguageId returns, and any other id gives English.
    switch (languageId & 0x3FF) {
    case 7:
        return lnGerman;
    case 10:
        return lnSpanish;
    case 12:
        return lnFrench;
    case 22:
        return lnPortuguese;
    default:
        return lnEnglish;
    }
}

int UserDefaultLanguageId()
{
    // The first variable that is set and not empty decides, even when its value matches no
    // language. For example, LC_ALL=C with LANG=de_DE gives 9, not 7.
    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    for (const char* name : names) {
        const char* v = std::getenv(name);
        if (!v || !*v) continue;
        const std::string_view s(v);
        // Only the prefix is tested, so "de", "de_DE.UTF-8" and "de_AT" all give 7.
        if (s.starts_with("de")) return 7;
        if (s.starts_with("es")) return 10;
        if (s.starts_with("fr")) return 12;
        if (s.starts_with("pt")) return 22;
        // 9 is the fallback id; ResolveLanguage sends it, like any unmatched id, to English.
        return 9;
    }
    // No variable is set, so the same fallback applies.
    return 9;
}
