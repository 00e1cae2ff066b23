ISSIMSTARTFIX=1
SCESTART=1
SCELAST=3
* Obj Key  S   Sta   O  Typ V Threshold, QS, QS2, QB, a, B, B2, C, plateau, shift      S Ref  Fak QFak TFak
     1 A001     NIE   4    0 1                                                                                     A001.QIF
     2 E001     1AB   3    1 1        2.0       1.0                               +      0.5  1.5                  E001.SCE1ZU
     3 E002     1AB   1    1 1                  0.5  2.0  0.5       1.0           +   2  1.0  2.0
     4 T001     VOL   3    0 1                                                                                     T001.VOL
