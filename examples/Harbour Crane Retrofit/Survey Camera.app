Version=Survey Camera 3.0
