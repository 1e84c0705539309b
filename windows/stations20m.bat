@REM 経路モード：20 m ごとに測点 No.0、No.1…を付け、主要点（BP・BC・SP・EC・EP）と IP にも印を付けて、測点表 veldran_stations.csv と曲線表 veldran_curves.csv を書きます（ミリ単位の図面）。
@REM メッセージは作業フォルダの veldran_messages.txt に書き、メッセージがあるか、うまくいかなかったときだけ表示して、キーを押すまで閉じません。
@setlocal
@"%~dp0veldran.exe" -r1 -m1 -p20000 -k -i1 -f1 2>veldran_messages.txt
@set veldran_status=%errorlevel%
@for %%f in (veldran_messages.txt) do @if %%~zf==0 if %veldran_status%==0 exit /b 0
@type veldran_messages.txt
@pause
@exit /b %veldran_status%
