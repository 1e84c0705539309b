@REM 診断用：ピッチ1000の分割を診断レベル2で実行します。図面は変更せず、結果を JWC_TEMP.$$$ に、診断の出力とメッセージを veldran_diagnose.txt に残します。
@REM 診断の出力を画面に表示して、キーを押すまで閉じません。
@setlocal
@"%~dp0veldran.exe" -t2 -m1 -p1000 -n1 > veldran_diagnose.txt 2>&1
@set veldran_status=%errorlevel%
@for %%f in (veldran_diagnose.txt) do @if %%~zf==0 if %veldran_status%==0 exit /b 0
@type veldran_diagnose.txt
@pause
@exit /b %veldran_status%
