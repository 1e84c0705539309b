@REM f’f—pFƒsƒbƒ`1000‚Ì•ªŠ„‚ðf’fƒŒƒxƒ‹2‚ÅŽÀs‚µ‚Ü‚·B}–Ê‚Í•ÏX‚¹‚¸AŒ‹‰Ê‚ð JWC_TEMP.$$$ ‚ÉAf’f‚Ìo—Í‚ð veldran_t2.txt ‚ÉŽc‚µ‚Ü‚·B
@"%~dp0veldran.exe" -t2 -m1 -p1000 -n1 > veldran_t2.txt 2>&1
