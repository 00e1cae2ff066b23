ISSIMSTARTFIX=1
SCESTART=1
SCELAST=3
* The start content of the reservoir T001 [1000 m3], scenario by scenario, from T001.VOL
*  Obj Key      Sta   O  Typ V                                                                                     File
     1 T001     VOL   3    0 1                                                                                     T001.VOL
