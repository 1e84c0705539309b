@REM ˜A‘±ü‚ğ3“™•ª‚µ‚Ü‚·B
@"%~dp0veldran.exe" -m3 -d3
