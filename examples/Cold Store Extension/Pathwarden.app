Version='Pathwarden' KYT Project manager v100
