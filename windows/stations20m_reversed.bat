@REM 経路モード：stations20m.bat と同じ印を、経路の反対の端から付けます。
@"%~dp0veldran.exe" -r1 -m1 -p20000 -k -i1 -f1 -v1
