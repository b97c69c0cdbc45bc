/*
 * Picks the install's message texts: a fixed Korean set, or the neutral English set, chosen by
 * language on each call.
 */
#include "setup/InstallTexts.h"

namespace {

// The first two texts end in a carriage return, ahead of the path the caller appends.
const TInstallTexts kKorean{
    "설치할 파일이 있는 폴더를 열 수 없습니다:\r",
    "설치 폴더를 만들 수 없습니다:\r",
    "다음 파일을 설치하지 못했습니다. 원래 폴더에 남아 있습니다:",
    "다음 파일은 설치 폴더에 복사했지만, 원래 폴더에도 그대로 남아 있습니다:",
    "복사한 뒤에 바뀌었습니다",
};

const TInstallTexts kNeutral{
    "The folder of the files to install cannot be opened:\r",
    "The installation folder cannot be made:\r",
    "These files were not installed. They stay in the folder they came from:",
    "These files were copied to the installation folder, but stay in the folder they came "
    "from too:",
    "it changed after it was copied",
};

}  // namespace

const TInstallTexts& InstallTexts(TStringLanguage language)
{
    // Every language but Korean, an unknown one included, gets the neutral texts.
    return language == TStringLanguage::Korean ? kKorean : kNeutral;
}

const TInstallTexts& InstallTexts() { return InstallTexts(SelectedStringLanguage()); }
