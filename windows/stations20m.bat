@REM 経路モード：20 m ごとに測点 No.0、No.1…を付け、主要点（BP・BC・SP・EC・EP）と IP にも印を付けて、測点表 veldran_stations.csv と曲線表 veldran_curves.csv を書きます（ミリ単位の図面）。
@"%~dp0veldran.exe" -r1 -m1 -p20000 -k -i1 -f1
