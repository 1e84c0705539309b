@REM ˜A‘±ü‚ğ4“™•ª‚µ‚Ü‚·B
@"%~dp0veldran.exe" -m3 -d4
