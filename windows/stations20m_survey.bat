@REM 経路モード：20 m ごとの測点 No.0、No.1…に、主要点（BP・BC・SP・EC・EP）と IP、左右 3.5 m の幅杭を付けて、測点表・曲線表と SIMA 座標ファイル veldran_stations.sim を書きます（ミリ単位の図面）。
@REM メッセージは作業フォルダの veldran_messages.txt に書き、メッセージがあるか、うまくいかなかったときだけ表示して、キーを押すまで閉じません。
@setlocal
@"%~dp0veldran.exe" -r1 -m1 -p20000 -k -i1 -f2 -l3.5 2>veldran_messages.txt
@set veldran_status=%errorlevel%
@for %%f in (veldran_messages.txt) do @if %%~zf==0 if %veldran_status%==0 exit /b 0
@type veldran_messages.txt
@pause
@exit /b %veldran_status%
