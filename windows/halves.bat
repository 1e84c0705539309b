@REM ˜A‘±ü‚ğ2“™•ª‚µ‚Ü‚·B
@"%~dp0veldran.exe" -m3 -d2
