Version=Load Monitor 1.7
