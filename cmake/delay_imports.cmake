# The functions the program, its tests and its benchmarks call in each
# delay-loaded DLL, and only these: the delay-import libraries are made of
# this list (cmake/delay_load.cmake), so a function left out does not link.
#
# Reviewed: none of them takes a floating-point argument. The toolchain's
# 64-bit delay thunk (__tailMerge) keeps rcx, rdx, r8 and r9 while it loads
# the DLL, but not xmm0-3, so such a function would receive a clobbered
# argument on its first call. Before adding a function, read its declaration.
set(TARVELLO_DELAY_FUNCTIONS_shell32
  ILClone ILCombine ILFindLastID ILRemoveLastID SHBindToParent SHGetDesktopFolder SHGetFileInfoW
  SHGetFolderLocation SHGetKnownFolderPath SHGetNameFromIDList SHParseDisplayName ShellExecuteExW ShellExecuteW)
set(TARVELLO_DELAY_FUNCTIONS_shlwapi PathFindExtensionW StrRetToStrW)
# mciGetErrorStringW: the tests' harmless call through the delay thunk (the recorder replaces the program's own).
set(TARVELLO_DELAY_FUNCTIONS_winmm mciSendStringW mciGetErrorStringW)
# GetRoleTextW: the tests' harmless call.
set(TARVELLO_DELAY_FUNCTIONS_oleacc AccessibleObjectFromWindow CreateStdAccessibleObject LresultFromObject GetRoleTextW)
set(TARVELLO_DELAY_FUNCTIONS_oleaut32 SysAllocStringLen SysFreeString SysStringLen VariantInit)
