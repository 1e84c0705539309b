@REM 経路モード：stations20m.bat と同じ印を、経路の反対の端から付けます。
@REM メッセージは作業フォルダの veldran_messages.txt に書き、メッセージがあるか、うまくいかなかったときだけ表示して、キーを押すまで閉じません。
@setlocal
@"%~dp0veldran.exe" -r1 -m1 -p20000 -k -i1 -f1 -v1 2>veldran_messages.txt
@set veldran_status=%errorlevel%
@for %%f in (veldran_messages.txt) do @if %%~zf==0 if %veldran_status%==0 exit /b 0
@type veldran_messages.txt
@pause
@exit /b %veldran_status%
