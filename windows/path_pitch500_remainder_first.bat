@REM 経路モード：順不同の線分と円弧をつないだ経路をすべて、始点側に端数を取り、そこからピッチ500で分割します。
@REM メッセージは作業フォルダの veldran_messages.txt に書き、メッセージがあるか、うまくいかなかったときだけ表示して、キーを押すまで閉じません。
@setlocal
@"%~dp0veldran.exe" -r1 -m2 -p500 2>veldran_messages.txt
@set veldran_status=%errorlevel%
@for %%f in (veldran_messages.txt) do @if %%~zf==0 if %veldran_status%==0 exit /b 0
@type veldran_messages.txt
@pause
@exit /b %veldran_status%
